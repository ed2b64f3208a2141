# Numora: `make run` starts the program, `make test` runs every test. Both install the Debian
# packages they miss and build into build/.

BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DNUMORA_WERROR=ON

.PHONY: run test build deps-run deps-test clean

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

clean:
	rm -rf $(BUILD) build-*
