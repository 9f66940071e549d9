#!/usr/bin/env python3
"""Fault sweep: runs each program once per injected failure, every system
call the run makes and every allocation, one at a time, and checks what the
run left behind (checks.py) after each.

    fault_sweep.py --glyphkiln BIN [--inspect BIN] --shim SO --work DIR [--full] PROGRAM...

PROGRAM is glyphkiln, glyphkiln-raw, glyphkiln-first (no earlier outputs),
inspect-png, inspect-bmfont or inspect-config (--config with the BMFont
export and the HTML page). Without
--full each system call is failed with its most likely error, at every
occurrence or, for a call made more than SYSCALL_SAMPLE times (the signal
set-up, the steps of resolving a path), at that many occurrences spread
evenly, first and last included; and every ALLOC_STRIDE-th allocation
(from the first) is failed. With --full every occurrence of every call
fails with each error listed for it, and every allocation.

Before each run the outputs of an earlier run, made from another
configuration, are put in place (the "old" set); a clean run gives the
"new" set. Exit status 0 when every check held after every run.
"""

import argparse
import concurrent.futures
import os
import queue
import shutil
import subprocess
import sys
import time
from typing import Callable, Dict, List, Set, Tuple

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from checks import Verdict, Workload, check_run
from injection import Harness, Injection, RunResult, errnos_for, NEVER_FAILING

HERE = os.path.dirname(os.path.abspath(__file__))
BDF_FONT = os.path.join(HERE, "..", "e2e_output", "fixtures", "ember.bdf")
TRUETYPE_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

# Two fonts, a TrueType one through FreeType's full loader and a bitmap one,
# and a handful of characters: the old configuration asks for others, so
# every output differs between the two runs while the names stay the same.
# A and V kern at 14 pixels, so that a failure which loses the kerning shows.
NEW_CONFIG = b"DejaVuSans.ttf 14 AVb\nember.bdf 6 Abg\n"
OLD_CONFIG = b"DejaVuSans.ttf 14 xyz\nember.bdf 6 A\n"


def _read_tree(folder: str) -> Dict[str, bytes]:
    files = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as file:
                files[os.path.relpath(path, folder)] = file.read()
    return files


def _write_tree(folder: str, files: Dict[str, bytes]) -> None:
    for name, content in files.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as file:
            file.write(content)


def _clean_run(argv: List[str], cwd: str) -> str:
    done = subprocess.run(argv, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=60)
    text = done.stdout.decode("latin-1")
    if done.returncode != 0:
        raise RuntimeError(f"clean run of {' '.join(argv)} failed ({done.returncode}):\n{text}")
    return text


class Programs:
    """Makes the workload of each program: its inputs, command and outputs."""

    def __init__(self, glyphkiln: str, inspect: str, scratch: str):
        self.glyphkiln = glyphkiln
        self.inspect = inspect
        self.scratch = scratch
        with open(TRUETYPE_FONT, "rb") as file:
            self.fonts = {"DejaVuSans.ttf": file.read()}
        with open(BDF_FONT, "rb") as file:
            self.fonts["ember.bdf"] = file.read()

    def _fresh(self, name: str) -> str:
        folder = os.path.join(self.scratch, name)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        return folder

    def _atlas(self, config: bytes, raw: bool) -> Dict[str, bytes]:
        """glyphkiln's outputs for a configuration."""
        folder = self._fresh("atlas")
        _write_tree(folder, {**self.fonts, "cfg.txt": config})
        _clean_run([self.glyphkiln, "cfg.txt", "1"] + (["raw"] if raw else []), folder)
        return {name: content for name, content in _read_tree(folder).items()
                if name not in self.fonts and name != "cfg.txt"}

    def atlas_run(self, name: str, raw: bool, earlier: bool = True) -> Workload:
        """glyphkiln; without an earlier run, no output is there before it
        (a commit that fails half way then removes what it put in place)."""
        argv = [self.glyphkiln, "cfg.txt", "1"] + (["raw"] if raw else [])
        return Workload(
            name=name, argv=argv, inputs={**self.fonts, "cfg.txt": NEW_CONFIG},
            old=self._atlas(OLD_CONFIG, raw) if earlier else {}, new=self._atlas(NEW_CONFIG, raw),
            folders=[""])

    def export_run(self, name: str, options: List[str], with_config: bool = False) -> Workload:
        """The inspector on glyphkiln's default outputs in in/, writing into
        out/; with the configuration and its fonts too (--config cfg.txt)
        when asked."""
        argv = [self.inspect, "in/cfg.ovx", *(["--config", "cfg.txt"] if with_config else []), *options]

        def inputs_for(config: bytes) -> Dict[str, bytes]:
            atlas = {"in/" + n: c for n, c in self._atlas(config, False).items()}
            return {**atlas, **self.fonts, "cfg.txt": config} if with_config else atlas

        def exported(config: bytes) -> Dict[str, bytes]:
            folder = self._fresh("export")
            _write_tree(folder, inputs_for(config))
            os.makedirs(os.path.join(folder, "out"))
            _clean_run(argv, folder)
            return {n: c for n, c in _read_tree(folder).items() if n.startswith("out/")}

        return Workload(name=name, argv=argv, inputs=inputs_for(NEW_CONFIG), old=exported(OLD_CONFIG),
                        new=exported(NEW_CONFIG), folders=["", "in", "out"])

    def make(self, name: str) -> Workload:
        makers: Dict[str, Callable[[], Workload]] = {
            "glyphkiln": lambda: self.atlas_run(name, False),
            "glyphkiln-raw": lambda: self.atlas_run(name, True),
            "glyphkiln-first": lambda: self.atlas_run(name, False, earlier=False),
            "inspect-png": lambda: self.export_run("inspect-png", ["--png", "out/atlas.png"]),
            "inspect-bmfont": lambda: self.export_run("inspect-bmfont", ["--bmfont", "out"]),
            # Every output the inspector writes, with the fonts read as well.
            "inspect-config": lambda: self.export_run(
                "inspect-config", ["--bmfont", "out", "--html", "out/atlas.html"], with_config=True),
        }
        return makers[name]()


def reset(workload: Workload, folder: str) -> Set[Tuple[int, int]]:
    """Empties the folder, puts the inputs and the old outputs in place and
    returns the old outputs' file identities."""
    shutil.rmtree(folder, ignore_errors=True)
    for sub in workload.folders:
        os.makedirs(os.path.join(folder, sub), exist_ok=True)
    _write_tree(folder, workload.inputs)
    _write_tree(folder, workload.old)
    identities = set()
    for name in workload.old:
        info = os.stat(os.path.join(folder, name))
        identities.add((info.st_dev, info.st_ino))
    return identities


def spread(occurrences: range, count: int) -> List[int]:
    """At most `count` of the occurrences, evenly spread, the first and the
    last included."""
    if len(occurrences) <= count:
        return list(occurrences)
    last = len(occurrences) - 1
    return sorted({occurrences[round(i * last / (count - 1))] for i in range(count)})


def injections(harness: Harness, workload: Workload, folder: str, full: bool,
               alloc_stride: int, syscall_sample: int) -> List[Injection]:
    reset(workload, folder)
    calls = harness.list_syscalls(workload.argv, folder)
    reset(workload, folder)
    allocations = harness.count_allocations(workload.argv, folder)
    planned = []
    for name, occurrences in calls.items():
        if name in NEVER_FAILING:
            continue
        chosen = list(occurrences) if full else spread(occurrences, syscall_sample)
        for error in (errnos_for(name) if full else errnos_for(name)[:1]):
            planned += [Injection("syscall", name, k, error) for k in chosen]
    stride = 1 if full else alloc_stride
    planned += [Injection("alloc", "malloc", n) for n in range(1, allocations + 1, stride)]
    return planned


def sweep(harness: Harness, workload: Workload, work: str, full: bool, alloc_stride: int,
          syscall_sample: int, jobs: int) -> bool:
    started = time.monotonic()
    folders = [os.path.join(work, workload.name, f"run{i}") for i in range(jobs)]
    # The state every run starts from, kept for reproducing a failure by hand.
    start = os.path.join(work, workload.name, "start")
    reset(workload, start)

    # A clean run in the prepared state: it must pass the checks itself and
    # gives the lines every run prints, which are not a failure's message.
    old_inodes = reset(workload, folders[0])
    clean = harness.run(workload.argv, folders[0], Injection("alloc", "malloc", 0))
    workload.clean_lines = {line.strip() for line in clean.output.splitlines()}
    verdict = check_run(workload, folders[0], clean, None, old_inodes)
    if clean.status != 0 or verdict.problems:
        print(f"{workload.name}: the clean run fails: {clean.ending()}; {verdict.problems}\n"
              f"{clean.output}")
        return False

    planned = injections(harness, workload, folders[0], full, alloc_stride, syscall_sample)
    free: "queue.Queue[str]" = queue.Queue()
    for folder in folders:
        free.put(folder)

    def attempt(injection: Injection) -> Tuple[Injection, Verdict, RunResult]:
        folder = free.get()
        try:
            inodes = reset(workload, folder)
            result = harness.run(workload.argv, folder, injection)
            return injection, check_run(workload, folder, result, injection, inodes), result
        finally:
            free.put(folder)

    failures = []
    tolerated = 0
    unreached = 0  # system call occurrences the run no longer made
    refused = set()  # the kinds of injection that made a run fail, proof that injecting works
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for injection, verdict, result in pool.map(attempt, planned):
            tolerated += verdict.tolerated_leftover
            unreached += injection.kind == "syscall" and not result.injected_call
            if result.status == 1:
                refused.add(injection.kind)
            if verdict.problems:
                failures.append((injection, verdict, result.ending(), result.output))

    seconds = time.monotonic() - started
    syscalls = sum(1 for i in planned if i.kind == "syscall")
    print(f"{workload.name}: {len(planned)} injected failures ({syscalls} system calls, "
          f"{len(planned) - syscalls} allocations) in {seconds:.1f} s; "
          f"{len(failures)} broke a promise; {tolerated} left a refused unlink's file (allowed); "
          f"{unreached} not reached (the run took another way)")
    for kind in sorted({i.kind for i in planned} - refused):
        print(f"  no {kind} injection made a run fail: the harness does not inject")
    for injection, verdict, ending, output in failures:
        print(f"\n  {injection.describe()}: {ending}")
        for problem in verdict.problems:
            print(f"    - {problem}")
        last = [line for line in output.splitlines() if line.strip()][-3:]
        for line in last:
            print(f"    | {line}")
        print(f"    reproduce: cd \"$(mktemp -d)\" && cp -a {start}/. . &&\n"
              f"      {injection.reproduce(workload.argv, harness.shim)}")
    sys.stdout.flush()
    return not failures and refused == {i.kind for i in planned}


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--glyphkiln", required=True)
    parser.add_argument("--inspect", default="", help="glyphkiln-inspect, for inspect-*")
    parser.add_argument("--shim", required=True)
    parser.add_argument("--work", required=True, help="scratch folder (emptied first)")
    parser.add_argument("--full", action="store_true")
    parser.add_argument("--alloc-stride", type=int, default=3,
                        help="without --full, every Nth allocation (3)")
    parser.add_argument("--syscall-sample", type=int, default=12,
                        help="without --full, at most N occurrences of each system call (12)")
    parser.add_argument("--jobs", type=int, default=min(2, os.cpu_count() or 1))
    parser.add_argument("--strace", default="strace")
    parser.add_argument("programs", nargs="+",
                        choices=["glyphkiln", "glyphkiln-raw", "glyphkiln-first", "inspect-png",
                                 "inspect-bmfont", "inspect-config"])
    options = parser.parse_args()

    if shutil.which(options.strace) is None:
        print(f"{options.strace} is missing; scripts/install-deps installs it")
        return 1
    work = os.path.abspath(options.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    harness = Harness(os.path.abspath(options.shim), options.strace)
    if any(name.startswith("inspect") for name in options.programs) and not options.inspect:
        parser.error("the inspector's sweeps need --inspect")
    inspect = os.path.abspath(options.inspect) if options.inspect else ""
    programs = Programs(os.path.abspath(options.glyphkiln), inspect, os.path.join(work, "prepare"))
    passed = True
    for name in options.programs:
        passed &= sweep(harness, programs.make(name), work, options.full, options.alloc_stride,
                        max(2, options.syscall_sample), options.jobs)
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
