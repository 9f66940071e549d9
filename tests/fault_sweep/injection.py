"""The fault-injection harness: runs a program once with one failure injected.

Two kinds of failure:

- A system call: strace's tampering (`-e inject=NAME:error=ERRNO:when=K`)
  makes the Kth call of NAME fail with ERRNO without running it. strace
  counts the calls of each name from the program's start, the dynamic
  loader's included, so the sweep only injects occurrences after the marker
  call the allocation shim makes once the loader is done: a library that
  can not be loaded is no fault of the program.
- An allocation: the shim (alloc_shim.c, loaded with LD_PRELOAD) makes the
  Nth allocation return NULL.

The shim is loaded in every run, with no allocation to fail in the system
call runs, so that both kinds see the same process.
"""

import collections
import dataclasses
import os
import re
import signal
import subprocess
import tempfile
from typing import Dict, List, Optional, Sequence

MARKER = "/fault-sweep: the program starts here"

# Calls that can not fail (they return a value, never an error), the end of
# the process, and the return from a signal handler: an "error" injected
# there would test strace, not the program. futex is the C library's own
# locking (a one-time initialisation here), which aborts by design on an
# error the kernel never gives. brk never returns an error either: a refused
# break comes back as the old break, and an injected error would be taken
# for a break at that address (the shim fails allocations instead).
NEVER_FAILING = {
    "umask", "getpid", "getppid", "gettid", "getuid", "geteuid", "getgid", "getegid",
    "exit", "exit_group", "rt_sigreturn", "sched_yield", "futex", "brk",
}

# The errors each call is failed with, the most likely first: the small
# sweep uses the first, the full sweep each in turn. A call not listed
# fails with EIO.
ERRNOS: Dict[str, List[str]] = {
    "read": ["EIO", "EINTR"],
    "pread64": ["EIO", "EINTR"],
    "readv": ["EIO"],
    "write": ["ENOSPC", "EIO", "EINTR"],
    "pwrite64": ["ENOSPC", "EIO"],
    "writev": ["ENOSPC", "EIO"],
    "open": ["EACCES", "ENOENT", "EMFILE"],
    "openat": ["EACCES", "ENOENT", "EMFILE"],
    "close": ["EIO", "EINTR"],
    "rename": ["EXDEV", "EIO"],
    "renameat": ["EXDEV", "EIO"],
    "renameat2": ["EXDEV", "EIO"],
    "link": ["EPERM", "EIO"],
    "linkat": ["EPERM", "EIO"],
    "unlink": ["EIO", "EPERM"],
    "unlinkat": ["EIO", "EPERM"],
    "newfstatat": ["EIO", "EACCES"],
    "fstat": ["EIO"],
    "stat": ["EIO", "EACCES"],
    "lstat": ["EIO", "EACCES"],
    "statx": ["EIO", "EACCES"],
    "fchmod": ["EPERM", "EIO"],
    "fchown": ["EPERM"],
    "flock": ["EINTR", "ENOLCK"],
    "fcntl": ["EINTR", "ENOLCK"],
    "mmap": ["ENOMEM"],
    "mremap": ["ENOMEM"],
    "mprotect": ["ENOMEM"],
    "munmap": ["EINVAL"],
    "getrandom": ["EAGAIN", "ENOSYS"],
    "ioctl": ["ENOTTY", "EIO"],
    "rt_sigaction": ["EINVAL"],
    "rt_sigprocmask": ["EINVAL"],
    "prlimit64": ["EPERM"],
    "getcwd": ["ENOENT"],
    "readlink": ["EIO", "EACCES"],
    "readlinkat": ["EIO", "EACCES"],
    "faccessat2": ["EACCES"],
    "access": ["EACCES"],
    "mkdir": ["EACCES", "ENOSPC"],
    "lseek": ["EIO"],
    "fsync": ["EIO"],
    "ftruncate": ["EIO", "EFBIG"],
}


def errnos_for(name: str) -> List[str]:
    return ERRNOS.get(name, ["EIO"])


@dataclasses.dataclass(frozen=True)
class Injection:
    """One failure: the Kth call of a system call, or the Nth allocation."""
    kind: str          # "syscall" or "alloc"
    name: str          # the system call's name; "malloc" for allocations
    occurrence: int    # K or N, counted from the program's start (1-based)
    error: str = "ENOMEM"

    def describe(self) -> str:
        if self.kind == "alloc":
            return f"allocation #{self.occurrence} fails (ENOMEM)"
        return f"{self.name} call #{self.occurrence} fails with {self.error}"

    def reproduce(self, argv: Sequence[str], shim: str) -> str:
        """A shell command that makes the same failure by hand."""
        command = " ".join(_quote(a) for a in argv)
        if self.kind == "alloc":
            return f"LD_PRELOAD={shim} FAULT_SWEEP_FAIL_ALLOC={self.occurrence} {command}"
        return (f"strace -f -qq -e trace={self.name} "
                f"-e inject={self.name}:error={self.error}:when={self.occurrence} "
                f"-E LD_PRELOAD={shim} {command}")


@dataclasses.dataclass
class RunResult:
    status: Optional[int]     # exit status, None when ended by a signal or stopped
    signal: Optional[int]     # the signal that ended it
    timed_out: bool
    output: str               # standard output and standard error together
    injected_call: str        # the injected call as strace printed it ("" for allocations)

    def ending(self) -> str:
        if self.timed_out:
            return "did not end in time (killed)"
        if self.signal is not None:
            return f"killed by {signal.Signals(self.signal).name}"
        return f"exit status {self.status}"


def _quote(text: str) -> str:
    return text if re.fullmatch(r"[\w./=:+-]+", text) else "'" + text.replace("'", "'\\''") + "'"


class Harness:
    def __init__(self, shim: str, strace: str = "strace", timeout: float = 30.0):
        self.shim = shim
        self.strace = strace
        self.timeout = timeout

    def _environment(self, fail_alloc: int = 0, count_file: str = "") -> Dict[str, str]:
        env = dict(os.environ)
        env["LD_PRELOAD"] = self.shim
        env["FAULT_SWEEP_FAIL_ALLOC"] = str(fail_alloc)
        env["FAULT_SWEEP_ALLOC_COUNT"] = count_file
        return env

    def _run(self, command: List[str], cwd: str, env: Dict[str, str]) -> RunResult:
        with tempfile.TemporaryFile() as output:
            process = subprocess.Popen(command, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                       stdout=output, stderr=subprocess.STDOUT,
                                       start_new_session=True)
            timed_out = False
            try:
                code = process.wait(timeout=self.timeout)
            except subprocess.TimeoutExpired:
                timed_out = True
                os.killpg(process.pid, signal.SIGKILL)
                code = process.wait()
            output.seek(0)
            text = output.read().decode("latin-1")
        if code < 0:
            return RunResult(None, -code, timed_out, text, "")
        return RunResult(code, None, timed_out, text, "")

    def _strace_command(self, argv: Sequence[str], trace_file: str, extra: List[str]) -> List[str]:
        # The shim travels through strace's -E so that only the program
        # loads it, not strace. -qq: no attach and exit notes.
        return [self.strace, "-f", "-qq", "-o", trace_file, *extra,
                "-E", f"LD_PRELOAD={self.shim}", "-E", "FAULT_SWEEP_FAIL_ALLOC=0",
                "--", *argv]

    def list_syscalls(self, argv: Sequence[str], cwd: str) -> Dict[str, range]:
        """Runs once under strace; for each system call name, the
        occurrences (1-based, counted from the program's start) that come
        after the shim's marker call, that is after the loader is done."""
        with tempfile.TemporaryDirectory() as scratch:
            trace = os.path.join(scratch, "trace")
            env = dict(os.environ)
            env.pop("LD_PRELOAD", None)
            result = self._run(self._strace_command(argv, trace, []), cwd, env)
            if result.status != 0:
                raise RuntimeError(f"the clean run under strace failed ({result.ending()}):\n"
                                   f"{result.output}")
            with open(trace, encoding="latin-1") as lines:
                calls = [(m.group(1), MARKER in line) for m, line in
                         ((re.match(r"^(?:\d+\s+)?(\w+)\(", line), line) for line in lines) if m]
        markers = [index for index, (_, is_marker) in enumerate(calls) if is_marker]
        if not markers:
            raise RuntimeError("the marker call of the allocation shim is not in the trace")
        # Occurrences up to the marker, the marker included, are the loader's and the shim's.
        before = collections.Counter(name for name, _ in calls[:markers[0] + 1])
        totals = collections.Counter(name for name, _ in calls)
        return {name: range(before[name] + 1, totals[name] + 1)
                for name in sorted(totals) if totals[name] > before[name]}

    def count_allocations(self, argv: Sequence[str], cwd: str) -> int:
        with tempfile.TemporaryDirectory() as scratch:
            count_file = os.path.join(scratch, "count")
            result = self._run(list(argv), cwd, self._environment(0, count_file))
            if result.status != 0:
                raise RuntimeError(f"the clean run with the shim failed ({result.ending()}):\n"
                                   f"{result.output}")
            with open(count_file) as count:
                return int(count.read())

    def run(self, argv: Sequence[str], cwd: str, injection: Injection) -> RunResult:
        if injection.kind == "alloc":
            return self._run(list(argv), cwd, self._environment(injection.occurrence))
        with tempfile.TemporaryDirectory() as scratch:
            trace = os.path.join(scratch, "trace")
            spec = f"{injection.name}:error={injection.error}:when={injection.occurrence}"
            env = dict(os.environ)
            env.pop("LD_PRELOAD", None)
            result = self._run(self._strace_command(
                argv, trace, ["-e", f"trace={injection.name}", "-e", f"inject={spec}"]), cwd, env)
            with open(trace, encoding="latin-1") as lines:
                injected = [line.rstrip("\n") for line in lines if "(INJECTED)" in line]
            result.injected_call = injected[0] if injected else ""
            return result
