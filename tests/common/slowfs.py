#!/usr/bin/python3
"""A folder served as a slow network drive: every file-system call waits a delay, is counted, and
fails while the drive is "dropped".

    /usr/bin/python3 slowfs.py SOURCE MOUNTPOINT [--delay-ms 2] [--smb] [--fold-case]

Runs in the foreground until `fusermount -u MOUNTPOINT` (or SIGTERM). The mount is ready once
os.path.ismount(MOUNTPOINT) holds. A listing tells each entry's kind with its name, as an SMB or
NFS server's does. The kernel caches no names or attributes, so every stat reaches
the server as it would over a network (SLOWFS_CACHE_S=N in the environment lets it keep them N
seconds, as a network file system's client does).
SLOWFS_LOG=FILE appends every counted call to FILE as "<operation> <path>".

With --smb (or SLOWFS_SMB=1 in the environment) it keeps an SMB server's rule: a file that is open
cannot be removed, renamed, or renamed over (EBUSY).

With --fold-case (or SLOWFS_FOLD_CASE=1) it ignores case in names, as an SMB share, a Windows or a
macOS disk does: a name in other letters reaches the file that is there (a file made or renamed
under it keeps the name it has), and both names report the same inode number. Files that differ only
in case, made in SOURCE directly, stay apart, each reached by its own name. The drive reports the
source's inode numbers in any case, as a share reports its server's.

With --all-root (or SLOWFS_ALL_ROOT=1) it serves every user of the computer as a share mounted
once for all of them does (a FUSE client such as smbnetfs run by root with allow_other, or a
kernel mount without uid=): every file shows as root's (uid 0, gid 0, mode 0744; a folder 0755),
whoever made it; a change of owner, group or mode is taken and changes nothing; there are no
links (EPERM) and, as on every FUSE drive here, no rename flags (EINVAL); any user may open and
write any file, as the client does it with its own rights.

As a client that reached its server again, it can report the same files otherwise, their bytes the
same (control words, below):
    write "renumber"  every file and folder reports another inode number from now on
    write "coarse N"  times are reported to N seconds from now on (0: as the source has them)

Control file MOUNTPOINT/.slowfs-ctl (not listed, not delayed, not counted, reachable while dropped):
    write "drop"     every other call fails with EIO, as a drive whose server stopped
    write "drop ERR" every other call fails with the error ERR (ENOTCONN: as a mount whose
                     connection dropped)
    write "vanish"   every other call fails with ENOENT, as the folder a mount leaves behind
                     when its client has died
    write "restore"  calls work again (a drive dropped or vanished has closed its open files)
    write "reset"    the counters start again from 0
    write "delay N"  N milliseconds per call from now on
    write "hold NAME ERR"  a file named NAME (in any folder; without case where names fold) is held
                     as another client holds a file open on a share: a rename over it or of it, and
                     its removal, fail with the error ERR (EEXIST, EIO, EBUSY, EACCES ...)
    write "hold-open NAME ERR"  opening the file named NAME for writing fails with ERR (EIO: as a
                     share's client answers, after retrying a while, for a file another client holds)
    write "links N"  N=0: a link fails (EPERM), as on a share without them; 1: links work again
    write "unhold"   every file held is let go
    write "fail-unlink N"  the next N removals fail with EIO, as a share's connection that a
                     timed-out request broke answers (N < 0: every one until "fail-unlink 0")
    read             "calls N" on the first line, then "<operation> N" per operation called
                     ("busy N": the calls the SMB rule refused)
"""
import argparse
import errno
import os
import threading
import time

from fusepy import FUSE, FuseOSError, Operations

CTL = '/.slowfs-ctl'


def call_costs(text):
    """SLOWFS_COSTS="getattr=1,create=4,...": milliseconds of the calls named, as a real server's
    differ (a look at a name costs less than making a file); the others wait --delay-ms."""
    costs = {}
    for item in filter(None, (part.strip() for part in text.split(','))):
        op, _, ms = item.partition('=')
        costs[op.strip()] = float(ms) / 1000.0
    return costs


COSTS = call_costs(os.environ.get('SLOWFS_COSTS', ''))
# SLOWFS_LOG=FILE: every counted call is appended there as "<operation> <path>", to see which
# calls a program makes.
LOG = open(os.environ['SLOWFS_LOG'], 'a', buffering=1) if os.environ.get('SLOWFS_LOG') else None


class SlowFS(Operations):
    def __init__(self, root, delay_ms, smb):
        self.root = os.path.realpath(root)
        self.delay = delay_ms / 1000.0
        self.dropped = None
        self.smb = smb
        # The files open now: path -> how many handles.
        self.open_files = {}
        self.handles = {}
        self.counts = {}
        self.mutex = threading.Lock()
        self.ctl_reply = b''
        # Names held as by another client -> the error a rename or removal meets.
        self.held = {}
        self.unlink_fails = 0
        self.fold_names = False
        # Names whose opening for writing fails -> the error.
        self.held_open = {}
        self.all_root = False
        self.links = True

    def _full(self, path):
        return os.path.join(self.root, path.lstrip('/'))

    def __call__(self, op, path, *args):
        if path == CTL:
            return getattr(self, '_ctl_' + op, self._ctl_other)(*args)
        with self.mutex:
            self.counts[op] = self.counts.get(op, 0) + 1
            dropped = self.dropped
            delay = COSTS.get(op, self.delay)
            if LOG:
                LOG.write('%s %s\n' % (op, path))
        if delay:
            time.sleep(delay)
        # A file's handle goes with the drive: the server closes what its client had open.
        if dropped and op not in ('destroy', 'init', 'release'):
            raise FuseOSError(dropped)
        return super().__call__(op, path, *args)

    # The files open now, for the SMB rule.
    def _opened(self, path, fh):
        with self.mutex:
            self.handles[fh] = path
            self.open_files[path] = self.open_files.get(path, 0) + 1
        return fh

    def _held_key(self, name):
        name = os.path.basename(name.rstrip('/'))
        return name.casefold() if self.fold_names else name

    def _refuse_if_held(self, *paths):
        with self.mutex:
            for p in paths:
                err = self.held.get(self._held_key(p))
                if err:
                    self.counts['held'] = self.counts.get('held', 0) + 1
                    raise FuseOSError(err)

    def _refuse_if_open(self, *paths):
        if not self.smb:
            return
        with self.mutex:
            if any(self.open_files.get(p) for p in paths):
                self.counts['busy'] = self.counts.get('busy', 0) + 1
                raise FuseOSError(errno.EBUSY)

    # The control file.
    def _ctl_report(self):
        with self.mutex:
            lines = ['calls %d' % sum(self.counts.values())]
            lines += ['%s %d' % kv for kv in sorted(self.counts.items())]
        return ('\n'.join(lines) + '\n').encode()

    def _ctl_getattr(self, fh=None):
        now = time.time()
        return dict(st_mode=0o100666, st_nlink=1, st_size=4096, st_uid=os.getuid(),
                    st_gid=os.getgid(), st_atime=now, st_mtime=now, st_ctime=now)

    def _ctl_open(self, flags):
        self.ctl_reply = self._ctl_report()
        return 0

    def _ctl_create(self, mode, fi=None):
        return 0

    def _ctl_read(self, size, offset, fh):
        return self.ctl_reply[offset:offset + size]

    def _ctl_write(self, data, offset, fh):
        words = data.decode(errors='replace').split()
        with self.mutex:
            if words[:1] == ['drop']:
                self.dropped = getattr(errno, words[1]) if len(words) > 1 else errno.EIO
            elif words[:1] == ['vanish']:
                self.dropped = errno.ENOENT
            elif words[:1] == ['restore']:
                self.dropped = None
            elif words[:1] == ['reset']:
                self.counts = {}
            elif words[:1] == ['delay'] and len(words) > 1:
                self.delay = float(words[1]) / 1000.0
            elif words[:1] == ['hold'] and len(words) > 1:
                err = getattr(errno, words[2]) if len(words) > 2 else errno.EEXIST
                self.held[self._held_key(words[1])] = err
            elif words[:1] == ['hold-open'] and len(words) > 2:
                self.held_open[self._held_key(words[1])] = getattr(errno, words[2])
            elif words[:1] == ['links'] and len(words) > 1:
                self.links = words[1] != '0'
            elif words[:1] == ['unhold']:
                self.held = {}
                self.held_open = {}
            elif words[:1] == ['fail-unlink'] and len(words) > 1:
                self.unlink_fails = int(words[1])
        return len(data)

    def _ctl_getxattr(self, name, position=0):
        raise FuseOSError(errno.ENODATA)

    def _ctl_other(self, *args):
        return 0

    # A plain pass-through of the source folder.
    def access(self, path, mode):
        if not os.access(self._full(path), mode):
            raise FuseOSError(errno.EACCES)

    def chmod(self, path, mode):
        if self.all_root:
            return 0
        return os.chmod(self._full(path), mode)

    def chown(self, path, uid, gid):
        if self.all_root:
            return 0
        return os.chown(self._full(path), uid, gid)

    def getattr(self, path, fh=None):
        st = os.lstat(self._full(path))
        attrs = {k: getattr(st, k) for k in ('st_atime', 'st_ctime', 'st_gid', 'st_mode',
                                              'st_mtime', 'st_nlink', 'st_size', 'st_uid')}
        if self.all_root:
            kind = st.st_mode & 0o170000
            attrs.update(st_uid=0, st_gid=0, st_mode=kind | (0o755 if kind == 0o040000 else 0o744))
        return attrs

    def readdir(self, path, fh):
        # Each name with its kind, as an SMB or NFS server lists a folder (the client's d_type).
        # Its number too: the mount takes each entry's from the listing, and one of 0 is skipped.
        full = self._full(path)
        return ['.', '..'] + [(e.name, {'st_mode': e.stat(follow_symlinks=False).st_mode & 0o170000,
                                        'st_ino': self._ino(e.inode())}, 0)
                              for e in os.scandir(full)]

    def _ino(self, ino):
        return ino

    def readlink(self, path):
        return os.readlink(self._full(path))

    def mknod(self, path, mode, dev):
        return os.mknod(self._full(path), mode, dev)

    def rmdir(self, path):
        return os.rmdir(self._full(path))

    def mkdir(self, path, mode):
        return os.mkdir(self._full(path), mode)

    def statfs(self, path):
        st = os.statvfs(self._full(path))
        return {k: getattr(st, k) for k in ('f_bavail', 'f_bfree', 'f_blocks', 'f_bsize',
                                             'f_favail', 'f_ffree', 'f_files', 'f_flag',
                                             'f_frsize', 'f_namemax')}

    def unlink(self, path):
        with self.mutex:
            failing = self.unlink_fails != 0
            if self.unlink_fails > 0:
                self.unlink_fails -= 1
        if failing:
            raise FuseOSError(errno.EIO)
        self._refuse_if_held(path)
        self._refuse_if_open(path)
        return os.unlink(self._full(path))

    def symlink(self, name, target):
        return os.symlink(target, self._full(name))

    def rename(self, old, new):
        self._refuse_if_held(old, new)
        self._refuse_if_open(old, new)
        return os.rename(self._full(old), self._full(new))

    def link(self, target, name):
        if self.all_root or not self.links:
            raise FuseOSError(errno.EPERM)
        return os.link(self._full(name), self._full(target))

    def utimens(self, path, times=None):
        return os.utime(self._full(path), times)

    def open(self, path, flags):
        if flags & (os.O_WRONLY | os.O_RDWR):
            with self.mutex:
                err = self.held_open.get(self._held_key(path))
            if err:
                raise FuseOSError(err)
        return self._opened(path, os.open(self._full(path), flags))

    def create(self, path, mode, fi=None):
        # The kernel asks for an exclusive creation only after a lookup found nothing.
        return self._opened(path, os.open(self._full(path), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, mode))

    def read(self, path, length, offset, fh):
        return os.pread(fh, length, offset)

    def write(self, path, buf, offset, fh):
        return os.pwrite(fh, buf, offset)

    def truncate(self, path, length, fh=None):
        if fh is not None:
            return os.ftruncate(fh, length)
        with open(self._full(path), 'r+b') as f:
            f.truncate(length)

    def flush(self, path, fh):
        return 0

    def lock(self, path, fh, cmd, lock):
        # Record locks are taken as granted: a lock file's exclusive creation is what counts here.
        return 0

    def release(self, path, fh):
        with self.mutex:
            opened = self.handles.pop(fh, path)
            left = self.open_files.get(opened, 1) - 1
            if left > 0:
                self.open_files[opened] = left
            else:
                self.open_files.pop(opened, None)
        return os.close(fh)

    def fsync(self, path, datasync, fh):
        return os.fdatasync(fh) if datasync else os.fsync(fh)

    def fsyncdir(self, path, datasync, fh):
        return 0


class ShareFS(SlowFS):
    """SlowFS as a share's client sees it: names without case where it folds case, the server's
    inode numbers, and a reconnection's other numbers and coarser times."""

    def __init__(self, *args, fold_case=False, **kwargs):
        super().__init__(*args, **kwargs)
        self.fold_case = fold_case
        self.fold_names = fold_case
        self.generation = 0
        self.coarse = 0.0

    def _full(self, path):
        if not self.fold_case:
            return super()._full(path)
        real = self.root
        for part in path.strip('/').split('/'):
            if not part:
                continue
            exact = os.path.join(real, part)
            if not os.path.lexists(exact):
                try:
                    same = sorted(n for n in os.listdir(real) if n.casefold() == part.casefold())
                except OSError:
                    same = []
                if same:
                    exact = os.path.join(real, same[0])
            real = exact
        return real

    # The SMB rule counts a file open under any of its names.
    def _opened(self, path, fh):
        return super()._opened(self._full(path), fh)

    def _refuse_if_open(self, *paths):
        return super()._refuse_if_open(*(self._full(p) for p in paths))

    def getattr(self, path, fh=None):
        attrs = super().getattr(path, fh)
        with self.mutex:
            coarse = self.coarse
        attrs['st_ino'] = self._ino(os.lstat(self._full(path)).st_ino)
        if coarse:
            for key in ('st_atime', 'st_mtime', 'st_ctime'):
                attrs[key] = (attrs[key] // coarse) * coarse
        return attrs

    def _ino(self, ino):
        with self.mutex:
            return ino + (self.generation << 40)

    def _ctl_write(self, data, offset, fh):
        words = data.decode(errors='replace').split()
        with self.mutex:
            if words[:1] == ['renumber']:
                self.generation += 1
                return len(data)
            if words[:1] == ['coarse'] and len(words) > 1:
                self.coarse = float(words[1])
                return len(data)
        return super()._ctl_write(data, offset, fh)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('source')
    ap.add_argument('mountpoint')
    ap.add_argument('--delay-ms', type=float, default=2.0)
    ap.add_argument('--smb', action='store_true')
    ap.add_argument('--fold-case', action='store_true')
    ap.add_argument('--all-root', action='store_true')
    a = ap.parse_args()
    # No caching of names or attributes by default: the client asks the server every time. A
    # network file system's client keeps them a second or more (SLOWFS_CACHE_S seconds here).
    cache = float(os.environ.get('SLOWFS_CACHE_S', '0'))
    smb = a.smb or os.environ.get('SLOWFS_SMB', '0') not in ('', '0')
    fold = a.fold_case or os.environ.get('SLOWFS_FOLD_CASE', '0') not in ('', '0')
    all_root = a.all_root or os.environ.get('SLOWFS_ALL_ROOT', '0') not in ('', '0')
    fs = ShareFS(a.source, a.delay_ms, smb, fold_case=fold)
    fs.all_root = all_root
    # Mounted for every user of the computer, as a lab mounts its share.
    extra = dict(allow_other=True) if all_root else {}
    FUSE(fs, a.mountpoint, foreground=True, nothreads=False, attr_timeout=cache, entry_timeout=cache,
         negative_timeout=cache, direct_io=True, use_ino=True, **extra)


if __name__ == '__main__':
    main()
