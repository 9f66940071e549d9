"""What must hold after a run with its faults injected.

- The process ended by itself with status 0 or 1: no other status, no hang,
  and no signal, but for the one the sweep sent (a signal model), which may
  end the run its own way (the handler removes the temporaries, then the
  signal ends the process).
- The outputs are all the old ones or all the new ones, each whole: never a
  mix of the two runs, never a file missing or cut short.
- Status 0 only with every output new; status 1 only with every output
  old (a refused run changes nothing; but a failed write to the console
  may come after the files are in place), and with a message.
- A signal sent while the run waited for its folder's lock ended it, within
  LOCK_WAIT_BOUND seconds and with the lock still held, and left the old
  outputs.
- Every output keeps its permission bits: an old output (put in place with
  OLD_MODE) has them still, and so has the new file that replaced it, even
  when the way back was a copy; a new output that had no predecessor has
  0666 less the umask.
- Nothing left beside the outputs or the inputs (a temporary file, a
  backup), with one exception: when the injected failure was the removal of
  a file (unlink), the file system refused it, and that file may stay. It
  must be a temporary name holding an old output: a hard link to it or a
  copy with its content and permission bits (the backup made before the
  old output was replaced).
- The inputs are unchanged.
"""

import dataclasses
import os
import signal
import stat
from typing import Dict, List, Optional, Set, Tuple

from injection import LOCK_WAIT_BOUND, Injection, RunResult

TEMPORARY_PREFIX = ".glyphkiln-"

# The permission bits the old outputs are given before each run: not the
# ones a new file gets, so that a replaced file that lost them shows.
OLD_MODE = 0o640


def _umask() -> int:
    mask = os.umask(0)
    os.umask(mask)
    return mask


# The permission bits of a file made where none was (the runs inherit the
# sweep's umask).
NEW_FILE_MODE = 0o666 & ~_umask()


@dataclasses.dataclass
class Workload:
    """A program run and the files it reads and writes, relative to its folder."""
    name: str
    argv: List[str]                # the command, run in the workload's folder
    inputs: Dict[str, bytes]       # path -> content, which must not change
    old: Dict[str, bytes]          # the outputs of an earlier run, put in place before each run
    new: Dict[str, bytes]          # the outputs a clean run writes
    folders: List[str]             # the folders to look for leftovers in ("" is the top)
    lock_folder: str = ""          # the folder whose lock the run takes to put its outputs in place
    clean_lines: Set[str] = dataclasses.field(default_factory=set)  # what a clean run prints

    def output_names(self) -> List[str]:
        return sorted(set(self.old) | set(self.new))


@dataclasses.dataclass
class Verdict:
    problems: List[str]
    tolerated_leftover: bool = False   # an unlink refused, its file left (allowed)


def _read(path: str) -> Optional[bytes]:
    try:
        with open(path, "rb") as file:
            return file.read()
    except FileNotFoundError:
        return None
    except IsADirectoryError:
        return b"<a folder>"


def _describe(name: str, content: Optional[bytes], workload: Workload) -> str:
    if content is None:
        state = "missing"
    elif content == workload.new.get(name):
        state = "new"
    elif content == workload.old.get(name):
        state = "old"
    else:
        state = f"neither old nor new ({len(content)} bytes)"
    return f"{name}: {state}"


def _console_write(result: RunResult) -> bool:
    """True when the injected failure was a write to the console: it may
    take the message with it, and may fail a run whose files are in place
    (the console can not be put back)."""
    call = result.injected_call.split(None, 1)[-1] if result.injected_call else ""
    return call.startswith(("write(1,", "write(2,", "writev(1,", "writev(2,"))


def _holds_an_old_output(path: str, workload: Workload, old_inodes: Set[Tuple[int, int]]) -> bool:
    """True when the file at `path` is a second name of an old output or a
    copy of one with its content and permission bits."""
    info = os.lstat(path)
    if (info.st_dev, info.st_ino) in old_inodes:
        return True
    return stat.S_ISREG(info.st_mode) and stat.S_IMODE(info.st_mode) == OLD_MODE \
        and _read(path) in workload.old.values()


def _ending_problems(result: RunResult, injection: Optional[Injection]) -> List[str]:
    sent = signal.Signals[injection.error] if injection is not None \
        and injection.kind in ("signal", "lock-wait") else None
    if injection is not None and injection.kind == "lock-wait":
        if result.not_sent:
            return [f"no signal sent: {result.not_sent} ({result.ending()})"]
        problems = []
        if result.seconds_to_end is None:
            problems.append(f"the run did not end within {LOCK_WAIT_BOUND:.0f} s of {sent.name} "
                            f"while it waited for the lock; once the lock was let go: {result.ending()}")
        if result.timed_out or result.signal != sent:
            problems.append(f"the run did not end by {sent.name}: {result.ending()}")
        return problems
    if result.timed_out or (result.signal is not None and result.signal != sent) \
            or (result.signal is None and result.status not in (0, 1)):
        expected = f"0, 1 or {sent.name}" if sent else "0 or 1"
        return [f"the process did not end by itself with {expected}: {result.ending()}"]
    return []


def check_run(workload: Workload, folder: str, result: RunResult, injection: Optional[Injection],
              old_inodes: Set[Tuple[int, int]]) -> Verdict:
    problems = _ending_problems(result, injection)

    state = {name: _read(os.path.join(folder, name)) for name in workload.output_names()}
    all_old = all(state[name] == workload.old.get(name) for name in state)
    all_new = all(state[name] == workload.new.get(name) for name in state)
    if not all_old and not all_new:
        problems.append("the outputs are not all old or all new: "
                        + "; ".join(_describe(n, c, workload) for n, c in state.items()))
    elif result.status == 0 and not all_new:
        problems.append("exit status 0, but the outputs are the old ones")
    elif result.status == 1 and not all_old and not _console_write(result):
        problems.append("exit status 1, but the outputs were replaced")
    elif injection is not None and injection.kind == "lock-wait" and not all_old:
        problems.append("signalled while waiting for the lock, but the outputs were replaced")

    if result.status == 1:
        printed = {line.strip() for line in result.output.splitlines()} - {""}
        if not printed - workload.clean_lines and not _console_write(result):
            problems.append("exit status 1 without a message")

    for name, content in state.items():
        if content is None or (content != workload.old.get(name) and content != workload.new.get(name)):
            continue
        mode = stat.S_IMODE(os.lstat(os.path.join(folder, name)).st_mode)
        expected = OLD_MODE if name in workload.old else NEW_FILE_MODE
        if mode != expected:
            problems.append(f"{name} has the permission bits {mode:04o}, not {expected:04o}")

    tolerated = False
    expected_names = set(workload.inputs) | set(workload.output_names())
    for sub in workload.folders:
        for entry in sorted(os.listdir(os.path.join(folder, sub))):
            relative = os.path.join(sub, entry) if sub else entry
            full = os.path.join(folder, relative)
            if relative in expected_names or (os.path.isdir(full) and relative in workload.folders):
                continue
            refused_unlink = injection is not None and injection.kind == "syscall" \
                and injection.name in ("unlink", "unlinkat") and entry in result.injected_call
            if refused_unlink and entry.startswith(TEMPORARY_PREFIX) \
                    and _holds_an_old_output(full, workload, old_inodes):
                tolerated = True
                continue
            problems.append(f"left behind: {relative}")

    for name, content in workload.inputs.items():
        if _read(os.path.join(folder, name)) != content:
            problems.append(f"an input changed: {name}")

    return Verdict(problems, tolerated)
