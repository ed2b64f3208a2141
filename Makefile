# Numora: `make run` starts the program, `make test` runs every test. Both install the Debian
# packages they miss and build into build/.

BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DNUMORA_WERROR=ON

.PHONY: run test build deps-run deps-test windows web web-run package bench clean

run: deps-run build
	./$(BUILD)/numora

test: deps-test build
	tools/test.sh $(BUILD)

build:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

deps-run:
	tools/deps.sh run

deps-test:
	tools/deps.sh test

# Numora.exe for Windows, cross-compiled with mingw-w64 into build-win32/: a Release build,
# stripped.
windows: deps-test
	cmake -S win32 -B build-win32 -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/win32/toolchain-mingw64.cmake -DCMAKE_BUILD_TYPE=Release
	cmake --build build-win32 -j $(JOBS) --target Numora

# Numora in the browser, built with Emscripten into build-web/: a static folder (index.html,
# page.js with the page's scripts and numora.js, numora.wasm, the pictures). web-run serves it
# on 127.0.0.1.
WEB_PORT ?= 8000
web: deps-test
	emcmake cmake -S web -B build-web
	cmake --build build-web -j $(JOBS)

web-run: web
	@echo "Numora is served at http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C ends)"
	cd build-web && python3 -m http.server $(WEB_PORT) --bind 127.0.0.1

# The Debian package, into build/.
package: deps-run build
	cd $(BUILD) && cpack -G DEB

# The benchmark against a bare Qt program; gates nothing.
bench: deps-test build
	bench/run.sh $(BUILD)

clean:
	rm -rf $(BUILD) build-*
