#!/usr/bin/python3
"""A slow disk for the benchmark: a FUSE file system that passes everything through to a folder,
but holds every write, fsync and flush for DELAY milliseconds, as a disk that is busy elsewhere
or behind a slow link would (fusepy, Debian's python3-fusepy).

    slowfs.py ROOT MOUNTPOINT DELAY_MS

Runs in the foreground until the mount point is unmounted (fusermount -u MOUNTPOINT) or it is
ended by a signal."""

import errno
import os
import sys
import time

from fusepy import FUSE, FuseOSError, Operations


class Slow(Operations):
    def __init__(self, root, delay_s):
        self.root = root
        self.delay = delay_s

    def _path(self, path):
        return os.path.join(self.root, path.lstrip("/"))

    def _slowly(self):
        time.sleep(self.delay)

    # What SQLite uses of a file system, passed through.
    def access(self, path, mode):
        if not os.access(self._path(path), mode):
            raise FuseOSError(errno.EACCES)

    def getattr(self, path, fh=None):
        st = os.lstat(self._path(path))
        return {key: getattr(st, key) for key in ("st_atime", "st_ctime", "st_gid", "st_mode", "st_mtime", "st_nlink",
                                                  "st_size", "st_uid")}

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._path(path))

    def mkdir(self, path, mode):
        return os.mkdir(self._path(path), mode)

    def rmdir(self, path):
        return os.rmdir(self._path(path))

    def unlink(self, path):
        return os.unlink(self._path(path))

    def rename(self, old, new):
        return os.rename(self._path(old), self._path(new))

    def chmod(self, path, mode):
        return os.chmod(self._path(path), mode)

    def chown(self, path, uid, gid):
        return os.chown(self._path(path), uid, gid)

    def utimens(self, path, times=None):
        return os.utime(self._path(path), times)

    def statfs(self, path):
        st = os.statvfs(self._path(path))
        return {key: getattr(st, key) for key in ("f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail", "f_ffree",
                                                  "f_files", "f_flag", "f_frsize", "f_namemax")}

    def open(self, path, flags):
        return os.open(self._path(path), flags)

    def create(self, path, mode, fi=None):
        return os.open(self._path(path), os.O_WRONLY | os.O_CREAT, mode)

    def read(self, path, length, offset, fh):
        os.lseek(fh, offset, os.SEEK_SET)
        return os.read(fh, length)

    def write(self, path, data, offset, fh):
        self._slowly()
        os.lseek(fh, offset, os.SEEK_SET)
        return os.write(fh, data)

    def truncate(self, path, length, fh=None):
        self._slowly()
        with open(self._path(path), "r+") as f:
            f.truncate(length)

    def flush(self, path, fh):
        self._slowly()
        return os.fsync(fh)

    def fsync(self, path, datasync, fh):
        self._slowly()
        return os.fsync(fh)

    def release(self, path, fh):
        return os.close(fh)


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    root, mountpoint, delay_ms = sys.argv[1], sys.argv[2], float(sys.argv[3])
    FUSE(Slow(root, delay_ms / 1000), mountpoint, foreground=True, nothreads=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
