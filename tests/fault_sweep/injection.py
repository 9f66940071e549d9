"""The fault-injection harness: runs a program once with its faults injected.

The faults:

- A system call: strace's tampering (`-e inject=NAME:error=ERRNO:when=K`)
  makes the Kth call of NAME fail with ERRNO without running it. strace
  counts the calls of each name from the program's start, the dynamic
  loader's included, so the sweep only injects occurrences after the marker
  call the allocation shim makes once the loader is done: a library that
  can not be loaded is no fault of the program.
- Hard links refused for the whole run: every link and linkat fails with
  EPERM, as on a file system without hard links or under
  fs.protected_hardlinks for another user's file. It comes with one other
  fault, and may come with a rename failing too (`also`).
- Allocations: the shim (alloc_shim.c, loaded with LD_PRELOAD) makes the
  Nth allocation return NULL, or every allocation from the Nth on, or
  every allocation of K bytes or more.
- A signal: strace's `-e inject=NAME:signal=SIG:when=K` sends SIG to the
  program as it makes the Kth call of NAME.
- A signal while the program waits for its output folder's lock: the
  harness holds flock on the folder, starts the program, sends the signal
  once /proc/locks shows the program waiting, and lets the lock go only
  LOCK_WAIT_BOUND seconds later, whether the program ended or not.

The shim is loaded in every run, with no allocation to fail in the system
call runs, so that every kind sees the same process.
"""

import collections
import dataclasses
import fcntl
import os
import re
import signal
import subprocess
import tempfile
import time
from typing import Dict, List, Optional, Sequence, Tuple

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


LINK_CALLS = ("link", "linkat")
RENAME_CALLS = ("rename", "renameat", "renameat2")

# The shim's variable for each kind of allocation failure.
ALLOC_VARIABLES = {"alloc": "FAULT_SWEEP_FAIL_ALLOC", "alloc-from": "FAULT_SWEEP_FAIL_ALLOC_FROM",
                   "alloc-size": "FAULT_SWEEP_FAIL_ALLOC_SIZE"}

# How long a program that waits for its folder's lock may take to end once
# signalled, the lock still held. It should end at once; the bound only
# tells a run that ends from one that waits for the lock.
LOCK_WAIT_BOUND = 5.0


@dataclasses.dataclass(frozen=True)
class Injection:
    """The faults of one run.

    kind: "syscall" (the Kth call of `name` fails with `error`), "none" (no
    fault but those below), "alloc" (the Nth allocation fails),
    "alloc-from" (every allocation from the Nth on), "alloc-size" (every
    allocation of `occurrence` bytes or more), "signal" (the signal `error`
    comes at the Kth call of `name`) or "lock-wait" (the signal `error`
    comes while the program waits for the lock on its folder `name`).
    """
    model: str                    # the fault model the run belongs to, for the report
    kind: str
    name: str = ""
    occurrence: int = 0
    error: str = ""
    link_refused: bool = False    # every link and linkat fails with EPERM
    also: Tuple[str, str, int] = ()  # a further call failing: (name, errno, occurrence)

    def describe(self) -> str:
        if self.kind == "alloc":
            text = f"allocation #{self.occurrence} fails (ENOMEM)"
        elif self.kind == "alloc-from":
            text = f"every allocation from #{self.occurrence} on fails (ENOMEM)"
        elif self.kind == "alloc-size":
            text = f"every allocation of {self.occurrence} bytes or more fails (ENOMEM)"
        elif self.kind == "signal":
            text = f"{self.error} at {self.name} call #{self.occurrence}"
        elif self.kind == "lock-wait":
            text = f"{self.error} while waiting for the lock on {self.name or '.'}"
        elif self.kind == "syscall":
            text = f"{self.name} call #{self.occurrence} fails with {self.error}"
        else:
            text = "a clean run"
        if self.also:
            name, error, occurrence = self.also
            text += f", and {name} call #{occurrence} fails with {error}"
        if self.link_refused:
            text += ", hard links refused throughout (EPERM)"
        return text

    def uses_strace(self) -> bool:
        return self.kind in ("syscall", "signal") or self.link_refused

    def tampering(self) -> List[str]:
        """strace's options that make these faults."""
        options: List[str] = []
        if self.link_refused:
            options += ["-e", "inject=" + ",".join(LINK_CALLS) + ":error=EPERM"]
        if self.kind == "syscall":
            options += ["-e", f"inject={self.name}:error={self.error}:when={self.occurrence}"]
        elif self.kind == "signal":
            options += ["-e", f"inject={self.name}:signal={self.error}:when={self.occurrence}"]
        if self.also:
            name, error, occurrence = self.also
            options += ["-e", f"inject={name}:error={error}:when={occurrence}"]
        return options

    def strace_options(self) -> List[str]:
        """strace's options that make these faults and trace the calls
        they are made at."""
        names = [*(LINK_CALLS if self.link_refused else ()),
                 *([self.name] if self.kind in ("syscall", "signal") else []),
                 *([self.also[0]] if self.also else [])]
        return ["-e", "trace=" + (",".join(dict.fromkeys(names)) or "none"), *self.tampering()]

    def reproduce(self, argv: Sequence[str], shim: str) -> str:
        """A shell command that makes the same faults by hand."""
        command = " ".join(_quote(a) for a in argv)
        if self.kind in ALLOC_VARIABLES:
            return f"LD_PRELOAD={shim} {ALLOC_VARIABLES[self.kind]}={self.occurrence} {command}"
        if self.kind == "lock-wait":
            folder = _quote(self.name or ".")
            # set -m: a shell without job control starts background commands with SIGINT ignored.
            return (f"set -m; {{ flock {folder} sleep 10 & }}; sleep 0.5; LD_PRELOAD={shim} {command} & "
                    f"sleep 0.5; kill -{self.error[3:]} $!; wait $!; echo $?")
        options = " ".join(_quote(o) for o in self.strace_options())
        return f"strace -f -qq {options} -E LD_PRELOAD={shim} {command}"


@dataclasses.dataclass
class RunResult:
    status: Optional[int]     # exit status, None when ended by a signal or stopped
    signal: Optional[int]     # the signal that ended it
    timed_out: bool
    output: str               # standard output and standard error together
    injected_call: str        # the call that failed or got the signal, as strace printed it
    # A signal while waiting for the lock: seconds from the signal to the
    # end, None when the run had not ended when the lock was let go; and
    # what kept the signal from being sent at all.
    seconds_to_end: Optional[float] = None
    not_sent: str = ""

    def ending(self) -> str:
        if self.timed_out:
            return "did not end in time (killed)"
        if self.signal is not None:
            return f"killed by {signal.Signals(self.signal).name}"
        return f"exit status {self.status}"


def _quote(text: str) -> str:
    return text if re.fullmatch(r"[\w./=:,+-]+", text) else "'" + text.replace("'", "'\\''") + "'"


def _call_name(line: str) -> Optional[str]:
    """The system call a line of strace's output is about, None for the
    lines of signals, exits and resumed calls."""
    match = re.match(r"^(?:\d+\s+)?(\w+)\(", line)
    return match.group(1) if match else None


def _waits_for_lock(pid: int) -> bool:
    """True when the process `pid` waits for a flock lock (/proc/locks
    lists a waiter with "->")."""
    with open("/proc/locks") as locks:
        for line in locks:
            fields = line.split()
            if "->" in fields and "FLOCK" in fields:
                after = fields[fields.index("->") + 1:]
                if len(after) > 3 and after[3] == str(pid):
                    return True
    return False


class Harness:
    def __init__(self, shim: str, strace: str = "strace", timeout: float = 30.0):
        self.shim = shim
        self.strace = strace
        self.timeout = timeout

    def _environment(self, injection: Optional[Injection] = None, count_file: str = "") -> Dict[str, str]:
        env = dict(os.environ)
        env["LD_PRELOAD"] = self.shim
        for kind, variable in ALLOC_VARIABLES.items():
            env[variable] = str(injection.occurrence) if injection and injection.kind == kind else "0"
        env["FAULT_SWEEP_ALLOC_COUNT"] = count_file
        return env

    def _wait(self, process: subprocess.Popen) -> Tuple[int, bool]:
        """The run's exit code, and whether it had to be killed after the timeout."""
        try:
            return process.wait(timeout=self.timeout), False
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            return process.wait(), True

    def _run(self, command: List[str], cwd: str, env: Dict[str, str]) -> RunResult:
        with tempfile.TemporaryFile() as output:
            process = subprocess.Popen(command, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                       stdout=output, stderr=subprocess.STDOUT,
                                       start_new_session=True)
            code, timed_out = self._wait(process)
            output.seek(0)
            text = output.read().decode("latin-1")
        if code < 0:
            return RunResult(None, -code, timed_out, text, "")
        return RunResult(code, None, timed_out, text, "")

    def _strace_command(self, argv: Sequence[str], trace_file: str, extra: List[str]) -> List[str]:
        # The shim travels through strace's -E so that only the program
        # loads it, not strace. -qq: no attach and exit notes.
        return [self.strace, "-f", "-qq", "-o", trace_file, *extra, "-E", f"LD_PRELOAD={self.shim}",
                *(option for variable in ALLOC_VARIABLES.values() for option in ("-E", f"{variable}=0")),
                "--", *argv]

    def list_calls(self, argv: Sequence[str], cwd: str, link_refused: bool = False) -> List[Tuple[str, int]]:
        """Runs once under strace, with hard links refused when asked; the
        system calls made after the shim's marker call (after the loader is
        done), in order, each with its occurrence: the how-manieth call of
        its name since the program's start (1-based), as strace counts."""
        with tempfile.TemporaryDirectory() as scratch:
            trace = os.path.join(scratch, "trace")
            env = dict(os.environ)
            env.pop("LD_PRELOAD", None)
            faults = Injection("survey", "none", link_refused=link_refused).tampering()
            result = self._run(self._strace_command(argv, trace, faults), cwd, env)
            if result.status != 0:
                raise RuntimeError(f"the clean run under strace failed ({result.ending()}):\n"
                                   f"{result.output}")
            with open(trace, encoding="latin-1") as lines:
                calls = [(name, MARKER in line) for name, line in
                         ((_call_name(line), line) for line in lines) if name]
        markers = [index for index, (_, is_marker) in enumerate(calls) if is_marker]
        if not markers:
            raise RuntimeError("the marker call of the allocation shim is not in the trace")
        seen: Dict[str, int] = collections.Counter()
        ordered = []
        for index, (name, _) in enumerate(calls):
            seen[name] += 1
            # Calls up to the marker, the marker included, are the loader's and the shim's.
            if index > markers[0]:
                ordered.append((name, seen[name]))
        return ordered

    def count_allocations(self, argv: Sequence[str], cwd: str) -> Tuple[int, int]:
        """The number of allocations a clean run makes and the size of its
        largest."""
        with tempfile.TemporaryDirectory() as scratch:
            count_file = os.path.join(scratch, "count")
            result = self._run(list(argv), cwd, self._environment(None, count_file))
            if result.status != 0:
                raise RuntimeError(f"the clean run with the shim failed ({result.ending()}):\n"
                                   f"{result.output}")
            with open(count_file) as count:
                allocations, largest = count.read().split()
                return int(allocations), int(largest)

    def run(self, argv: Sequence[str], cwd: str, injection: Injection) -> RunResult:
        if injection.kind == "lock-wait":
            return self._run_waiting_for_lock(argv, cwd, injection)
        if not injection.uses_strace():
            return self._run(list(argv), cwd, self._environment(injection))
        with tempfile.TemporaryDirectory() as scratch:
            trace = os.path.join(scratch, "trace")
            env = dict(os.environ)
            env.pop("LD_PRELOAD", None)
            result = self._run(self._strace_command(argv, trace, injection.strace_options()), cwd, env)
            with open(trace, encoding="latin-1") as lines:
                traced = [line.rstrip("\n") for line in lines if _call_name(line) == injection.name]
            if injection.kind == "signal":
                # The call at which the signal was sent (it may be delivered later, when held).
                result.injected_call = traced[injection.occurrence - 1] \
                    if len(traced) >= injection.occurrence else ""
            else:
                injected = [line for line in traced if "(INJECTED)" in line]
                result.injected_call = injected[0] if injected else ""
            return result

    def _run_waiting_for_lock(self, argv: Sequence[str], cwd: str, injection: Injection) -> RunResult:
        folder = os.open(os.path.join(cwd, injection.name), os.O_RDONLY | os.O_DIRECTORY | os.O_CLOEXEC)
        try:
            fcntl.flock(folder, fcntl.LOCK_EX)
            with tempfile.TemporaryFile() as output:
                process = subprocess.Popen(list(argv), cwd=cwd, env=self._environment(),
                                           stdin=subprocess.DEVNULL, stdout=output,
                                           stderr=subprocess.STDOUT, start_new_session=True)
                not_sent = ""
                seconds: Optional[float] = None
                deadline = time.monotonic() + self.timeout
                while not _waits_for_lock(process.pid):
                    if process.poll() is not None:
                        not_sent = "the run ended before it waited for the lock"
                        break
                    if time.monotonic() > deadline:
                        not_sent = f"the run did not wait for the lock within {self.timeout:.0f} s"
                        break
                    time.sleep(0.002)
                if not not_sent:
                    sent = time.monotonic()
                    os.kill(process.pid, signal.Signals[injection.error])
                    try:
                        process.wait(timeout=LOCK_WAIT_BOUND)
                        seconds = time.monotonic() - sent
                    except subprocess.TimeoutExpired:
                        pass
                fcntl.flock(folder, fcntl.LOCK_UN)
                code, timed_out = self._wait(process)
                output.seek(0)
                text = output.read().decode("latin-1")
        finally:
            os.close(folder)
        ending = (None, -code) if code < 0 else (code, None)
        return RunResult(ending[0], ending[1], timed_out, text, "", seconds, not_sent)
