"""What must hold after a run with one injected failure.

- The process ended by itself with status 0 or 1: no signal, no other
  status, no hang.
- The outputs are all the old ones or all the new ones, each whole: never a
  mix of the two runs, never a file missing or cut short.
- Status 0 only with every output new; status 1 only with every output
  old (a refused run changes nothing; but a failed write to the console
  may come after the files are in place), and with a message.
- Nothing left beside the outputs or the inputs (a temporary file, a
  backup), with one exception: when the injected failure was the removal of
  a file (unlink), the file system refused it, and that file may stay. It
  must be a temporary name holding a hard link to an old output (the backup
  made before the old output was replaced).
- The inputs are unchanged.
"""

import dataclasses
import os
from typing import Dict, List, Optional, Set, Tuple

from injection import Injection, RunResult

TEMPORARY_PREFIX = ".glyphkiln-"


@dataclasses.dataclass
class Workload:
    """A program run and the files it reads and writes, relative to its folder."""
    name: str
    argv: List[str]                # the command, run in the workload's folder
    inputs: Dict[str, bytes]       # path -> content, which must not change
    old: Dict[str, bytes]          # the outputs of an earlier run, put in place before each run
    new: Dict[str, bytes]          # the outputs a clean run writes
    folders: List[str]             # the folders to look for leftovers in ("" is the top)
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


def check_run(workload: Workload, folder: str, result: RunResult, injection: Optional[Injection],
              old_inodes: Set[Tuple[int, int]]) -> Verdict:
    problems: List[str] = []

    if result.timed_out or result.signal is not None or result.status not in (0, 1):
        problems.append(f"the process did not end by itself with 0 or 1: {result.ending()}")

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

    if result.status == 1:
        printed = {line.strip() for line in result.output.splitlines()} - {""}
        if not printed - workload.clean_lines and not _console_write(result):
            problems.append("exit status 1 without a message")

    tolerated = False
    expected = set(workload.inputs) | set(workload.output_names())
    for sub in workload.folders:
        for entry in sorted(os.listdir(os.path.join(folder, sub))):
            relative = os.path.join(sub, entry) if sub else entry
            full = os.path.join(folder, relative)
            if relative in expected or (os.path.isdir(full) and relative in workload.folders):
                continue
            refused_unlink = injection is not None and injection.kind == "syscall" \
                and injection.name in ("unlink", "unlinkat") and entry in result.injected_call
            if refused_unlink and entry.startswith(TEMPORARY_PREFIX):
                info = os.lstat(full)
                if (info.st_dev, info.st_ino) in old_inodes:
                    tolerated = True
                    continue
            problems.append(f"left behind: {relative}")

    for name, content in workload.inputs.items():
        if _read(os.path.join(folder, name)) != content:
            problems.append(f"an input changed: {name}")

    return Verdict(problems, tolerated)
