// The C library's file calls in the page's program, which is linked without
// a file system of its own (-sFILESYSTEM=0): the page's files are the ones
// the user hands it (web_files.h), and they never reach these calls. Left
// to itself the linker answers the calls a program makes with empty
// functions that report success (an open gives descriptor 0, a stat an
// unwritten buffer), or with ones that throw; here each fails as a system
// with no files would: nothing is at any path, nothing can be made, and no
// descriptor is open but the standard streams.
mergeInto(LibraryManager.library, {
  __syscall_open: function(path, flags, varargs) {
    return (flags & {{{ cDefine('O_CREAT') }}}) ? -{{{ cDefine('EROFS') }}} : -{{{ cDefine('ENOENT') }}};
  },
  __syscall_stat64: function(path, buf) { return -{{{ cDefine('ENOENT') }}}; },
  __syscall_lstat64: function(path, buf) { return -{{{ cDefine('ENOENT') }}}; },
  __syscall_fstatat64: function(dirfd, path, buf, flags) { return -{{{ cDefine('ENOENT') }}}; },
  __syscall_fstat64: function(fd, buf) { return -{{{ cDefine('EBADF') }}}; },
  __syscall_getcwd: function(buf, size) { return -{{{ cDefine('ENOENT') }}}; },
  __syscall_mkdir: function(path, mode) { return -{{{ cDefine('EROFS') }}}; },
  __syscall_rename: function(oldPath, newPath) { return -{{{ cDefine('ENOENT') }}}; },
  __syscall_unlink: function(path) { return -{{{ cDefine('ENOENT') }}}; },
  // The descriptor calls answer with an error number, not its negative.
  fd_read: function(fd, iov, iovcnt, pnum) { return {{{ cDefine('EBADF') }}}; },
  fd_seek: function(fd, offsetLow, offsetHigh, whence, newOffset) {
    return fd <= 2 ? {{{ cDefine('ESPIPE') }}} : {{{ cDefine('EBADF') }}};
  },
  fd_sync: function(fd) { return fd <= 2 ? {{{ cDefine('EINVAL') }}} : {{{ cDefine('EBADF') }}}; },
  fd_close: function(fd) { return fd <= 2 ? 0 : {{{ cDefine('EBADF') }}}; },
});
