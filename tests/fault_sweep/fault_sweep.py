#!/usr/bin/env python3
"""Fault sweep: runs each program once per injected fault and checks what
the run left behind (checks.py) after each.

    fault_sweep.py --glyphkiln BIN [--inspect BIN] --shim SO --work DIR [--full]
                   [--models MODEL,...] PROGRAM...

PROGRAM is glyphkiln, glyphkiln-raw, glyphkiln-first (no earlier outputs),
inspect-png, inspect-bmfont or inspect-config (--config with the BMFont
export and the HTML page). The fault models (MODELS), each with what
--full runs and, in brackets, the smaller sweep without it:

- syscall: one system call fails, each occurrence of each call after the
  loader with each error listed for it [the most likely error; a call made
  more than SYSCALL_SAMPLE times (the signal set-up, the steps of resolving
  a path) at that many occurrences spread evenly, first and last included].
- alloc: one allocation fails, every one [every ALLOC_STRIDE-th].
- alloc-from: every allocation from the Nth on fails, memory that stays
  exhausted; every N [ALLOC_FROM_SAMPLE values spread evenly].
- alloc-size: every allocation of K bytes or more fails while smaller ones
  succeed, a memory limit; K from 1 up past the largest allocation the run
  makes, over powers of two and the values half way between (1, 2, 3, 4, 6,
  8, 12...) [powers of four].
- link-refused: hard links refused for the whole run (link and linkat fail
  with EPERM) together with one system call failing as in the syscall
  model [only the calls from the folder lock on, holding signals left
  out], and a clean run so refused. Each call between the lock and the
  first rename (where the backups are made) fails once more with the last
  rename failing too: when no backup can be made, nothing may be replaced.
  Only for a run that makes a hard link at all.
- signal: SIGINT at each occurrence of each call after the loader, SIGTERM
  and SIGHUP at each from the folder lock to the end, and SIGINT at each of
  those with hard links refused [SIGINT from the lock on, a call made more
  than SYSCALL_SAMPLE times there at that many occurrences; SIGTERM and
  SIGHUP by turns at the lock, the links, renames and unlinks; SIGINT with
  links refused from the first link to the first rename, sampled alike].
- lock-wait: SIGINT, SIGTERM and SIGHUP while the run waits for the lock
  on its output folder, which the sweep holds.

Before each run the outputs of an earlier run, made from another
configuration, are put in place (the "old" set); a clean run gives the
"new" set. Exit status 0 when every check held after every run.
"""

import argparse
import concurrent.futures
import dataclasses
import os
import queue
import shutil
import signal
import subprocess
import sys
import time
from typing import Callable, Dict, List, Optional, Sequence, Set, Tuple

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from checks import OLD_MODE, Verdict, Workload, check_run
from injection import (LINK_CALLS, NEVER_FAILING, RENAME_CALLS, Harness, Injection, RunResult,
                       errnos_for)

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
                        new=exported(NEW_CONFIG), folders=["", "in", "out"], lock_folder="out")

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
        path = os.path.join(folder, name)
        os.chmod(path, OLD_MODE)
        info = os.stat(path)
        identities.add((info.st_dev, info.st_ino))
    return identities


def spread(occurrences: Sequence[int], count: int) -> List[int]:
    """At most `count` of the occurrences, evenly spread, the first and the
    last included."""
    if len(occurrences) <= count:
        return list(occurrences)
    last = len(occurrences) - 1
    return sorted({occurrences[round(i * last / (count - 1))] for i in range(count)})


MODELS = ["syscall", "alloc", "alloc-from", "alloc-size", "link-refused", "signal", "lock-wait"]

TITLES = {
    "syscall": "one system call fails",
    "alloc": "one allocation fails",
    "alloc-from": "every allocation from the Nth on fails",
    "alloc-size": "every allocation of K bytes or more fails",
    "link-refused": "hard links refused, and a call fails",
    "signal": "a signal at a system call",
    "lock-wait": "a signal while waiting for the folder's lock",
}

LOCK_CALL = "flock"
# The steps of a commit that SIGTERM and SIGHUP come at in the smaller sweep.
LANDMARKS = {LOCK_CALL, *LINK_CALLS, *RENAME_CALLS, "unlink", "unlinkat"}


@dataclasses.dataclass
class Survey:
    """What clean runs of a workload do: their system calls after the
    loader, in order with their occurrences (also with hard links
    refused), and their allocations."""
    calls: List[Tuple[str, int]]
    calls_link_refused: List[Tuple[str, int]]
    allocations: int
    largest_allocation: int


@dataclasses.dataclass
class Plan:
    full: bool
    alloc_stride: int
    alloc_from_sample: int
    syscall_sample: int

    def occurrences(self, calls: List[Tuple[str, int]], skip: Set[str] = frozenset()) -> Dict[str, List[int]]:
        """The occurrences of each call among `calls` to fault, all or a
        sample of each."""
        found: Dict[str, List[int]] = {}
        for name, occurrence in calls:
            if name not in skip:
                found.setdefault(name, []).append(occurrence)
        return {name: found[name] if self.full else spread(found[name], self.syscall_sample)
                for name in sorted(found)}

    def errors(self, name: str) -> List[str]:
        return errnos_for(name) if self.full else errnos_for(name)[:1]


def from_lock(calls: List[Tuple[str, int]]) -> List[Tuple[str, int]]:
    """The calls from the folder lock on (all when there is no lock)."""
    names = [name for name, _ in calls]
    return calls[names.index(LOCK_CALL):] if LOCK_CALL in names else calls


def allocation_limits(largest: int, full: bool) -> List[int]:
    """Sizes from 1 to the first past `largest`: powers of two and the
    values half way between (1.5 times a power of two), or powers of
    four."""
    sizes = [1]
    power = 1
    while sizes[-1] <= largest:
        power *= 2 if full else 4
        between = power // 2 + power // 4
        if full and between > sizes[-1]:
            sizes.append(between)
        if sizes[-1] <= largest:
            sizes.append(power)
    return sizes


def plan_model(model: str, survey: Survey, workload: Workload, plan: Plan) -> List[Injection]:
    if model == "syscall":
        return [Injection(model, "syscall", name, k, error)
                for name, chosen in plan.occurrences(survey.calls, NEVER_FAILING).items()
                for error in plan.errors(name) for k in chosen]
    if model == "alloc":
        stride = 1 if plan.full else plan.alloc_stride
        return [Injection(model, "alloc", "malloc", n) for n in range(1, survey.allocations + 1, stride)]
    if model == "alloc-from":
        every = list(range(1, survey.allocations + 1))
        chosen = every if plan.full else spread(every, plan.alloc_from_sample)
        return [Injection(model, "alloc-from", "malloc", n) for n in chosen]
    if model == "alloc-size":
        return [Injection(model, "alloc-size", "malloc", size)
                for size in allocation_limits(survey.largest_allocation, plan.full)]
    if model == "link-refused":
        calls = survey.calls_link_refused
        if not any(name in LINK_CALLS for name, _ in calls):
            return []
        planned = [Injection(model, "none", link_refused=True)]
        faulted = calls if plan.full else from_lock(calls)
        # Holding signals fails alike with links or without: the syscall
        # model has it, the smaller sweep leaves it out here.
        skip = NEVER_FAILING | set(LINK_CALLS) | (set() if plan.full else {"rt_sigprocmask"})
        planned += [Injection(model, "syscall", name, k, error, link_refused=True)
                    for name, chosen in plan.occurrences(faulted, skip).items()
                    for error in plan.errors(name) for k in chosen]
        # Where the backups are made: from the lock to the first rename.
        renames = [(i, call) for i, call in enumerate(calls) if call[0] in RENAME_CALLS]
        if renames:
            lock = len(calls) - len(from_lock(calls))
            last_rename = renames[-1][1]
            window = [call for call in calls[lock:renames[0][0]]
                      if call[0] not in skip | set(RENAME_CALLS)]
            planned += [Injection(model, "syscall", name, k, error, link_refused=True,
                                  also=(last_rename[0], "EIO", last_rename[1]))
                        for name, k in window for error in plan.errors(name)]
        return planned
    if model == "signal":
        commit = from_lock(survey.calls)
        planned = [Injection(model, "signal", name, k, "SIGINT")
                   for name, chosen in plan.occurrences(survey.calls if plan.full else commit).items()
                   for k in chosen]
        if plan.full:
            planned += [Injection(model, "signal", name, k, sent)
                        for sent in ("SIGTERM", "SIGHUP") for name, k in commit]
        else:
            landmarks = [call for call in commit if call[0] in LANDMARKS]
            planned += [Injection(model, "signal", name, k, ("SIGTERM", "SIGHUP")[i % 2])
                        for i, (name, k) in enumerate(landmarks)]
        refused = survey.calls_link_refused
        links = [i for i, (name, _) in enumerate(refused) if name in LINK_CALLS]
        if links:
            # With links refused the backups are copies: from the lock on,
            # or from the first link to the first rename.
            renames = [i for i, (name, _) in enumerate(refused) if name in RENAME_CALLS] or [len(refused)]
            steps = from_lock(refused) if plan.full else refused[links[0]:renames[0]]
            planned += [Injection(model, "signal", name, k, "SIGINT", link_refused=True)
                        for name, chosen in plan.occurrences(steps, set(LINK_CALLS)).items()
                        for k in chosen]
        return planned
    if model == "lock-wait":
        return [Injection(model, "lock-wait", workload.lock_folder, 0, sent)
                for sent in ("SIGINT", "SIGTERM", "SIGHUP")]
    raise ValueError(model)


@dataclasses.dataclass
class Outcome:
    runs: int = 0
    seconds: float = 0.0
    failures: List[Tuple[Injection, Verdict, RunResult]] = dataclasses.field(default_factory=list)
    tolerated: int = 0
    unreached: int = 0   # system call occurrences the run no longer made
    effective: bool = False  # some run was refused or ended by the signal: the faults were injected
    slowest_end: Optional[float] = None  # lock-wait: the longest time from the signal to the end


def sweep(harness: Harness, workload: Workload, work: str, models: List[str], plan: Plan,
          jobs: int) -> bool:
    started = time.monotonic()
    folders = [os.path.join(work, workload.name, f"run{i}") for i in range(jobs)]
    # The state every run starts from, kept for reproducing a failure by hand.
    start = os.path.join(work, workload.name, "start")
    reset(workload, start)

    # A clean run in the prepared state: it must pass the checks itself and
    # gives the lines every run prints, which are not a failure's message.
    old_inodes = reset(workload, folders[0])
    clean = harness.run(workload.argv, folders[0], Injection("clean", "none"))
    workload.clean_lines = {line.strip() for line in clean.output.splitlines()}
    verdict = check_run(workload, folders[0], clean, None, old_inodes)
    if clean.status != 0 or verdict.problems:
        print(f"{workload.name}: the clean run fails: {clean.ending()}; {verdict.problems}\n"
              f"{clean.output}")
        return False

    def survey_calls(link_refused: bool) -> List[Tuple[str, int]]:
        reset(workload, folders[0])
        return harness.list_calls(workload.argv, folders[0], link_refused)

    calls = survey_calls(False)
    calls_link_refused = survey_calls(True) if {"link-refused", "signal"} & set(models) else []
    reset(workload, folders[0])
    survey = Survey(calls, calls_link_refused, *harness.count_allocations(workload.argv, folders[0]))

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

    outcomes: Dict[str, Outcome] = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for model in models:
            planned = plan_model(model, survey, workload, plan)
            if not planned:
                continue
            outcome = outcomes[model] = Outcome(runs=len(planned))
            model_started = time.monotonic()
            for injection, verdict, result in pool.map(attempt, planned):
                outcome.tolerated += verdict.tolerated_leftover
                outcome.unreached += injection.kind in ("syscall", "signal") and not result.injected_call
                sent = injection.error if injection.kind in ("signal", "lock-wait") else ""
                if result.status == 1 or (sent and result.signal == signal.Signals[sent]):
                    outcome.effective = True
                if result.seconds_to_end is not None:
                    outcome.slowest_end = max(outcome.slowest_end or 0.0, result.seconds_to_end)
                if verdict.problems:
                    outcome.failures.append((injection, verdict, result))
            outcome.seconds = time.monotonic() - model_started

    runs = sum(o.runs for o in outcomes.values())
    broken = sum(len(o.failures) for o in outcomes.values())
    print(f"{workload.name}: {runs} runs in {time.monotonic() - started:.1f} s; {broken} broke a promise "
          f"({survey.allocations} allocations, the largest {survey.largest_allocation} bytes; "
          f"{len(survey.calls)} system calls after the loader)")
    passed = broken == 0
    for model in models:
        if model not in outcomes:
            reason = "the run makes no hard link" if model == "link-refused" else "nothing to inject"
            print(f"  {model:<13} not applicable: {reason}")
            continue
        outcome = outcomes[model]
        notes = []
        if outcome.tolerated:
            notes.append(f"{outcome.tolerated} left a refused unlink's file (allowed)")
        if outcome.unreached:
            notes.append(f"{outcome.unreached} not reached (the run took another way)")
        if model == "lock-wait" and outcome.slowest_end is not None:
            notes.append(f"the slowest ended {outcome.slowest_end:.2f} s after its signal")
        print(f"  {model:<13} {TITLES[model]}: {outcome.runs} runs in {outcome.seconds:.1f} s, "
              f"{len(outcome.failures)} broke a promise" + "".join("; " + note for note in notes))
        if not outcome.effective:
            print(f"  {model:<13} no run was refused or ended by its signal: the harness does not inject")
            passed = False
    for model, outcome in outcomes.items():
        for injection, verdict, result in outcome.failures:
            print(f"\n  [{model}] {injection.describe()}: {result.ending()}")
            for problem in verdict.problems:
                print(f"    - {problem}")
            if result.injected_call:
                print(f"    at: {result.injected_call}")
            last = [line for line in result.output.splitlines() if line.strip()][-3:]
            for line in last:
                print(f"    | {line}")
            print(f"    reproduce: cd \"$(mktemp -d)\" && cp -a {start}/. . &&\n"
                  f"      {injection.reproduce(workload.argv, harness.shim)}")
    sys.stdout.flush()
    return passed


def give_runs_default_signals() -> None:
    """The signals the sweep sends reach the runs with their default action.
    One that whoever started the sweep ignores (a shell ignores SIGINT for
    a command it starts in the background) the sweep goes on ignoring
    through a handler that does nothing, which a started program does not
    inherit."""
    for sent in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        if signal.getsignal(sent) == signal.SIG_IGN:
            signal.signal(sent, lambda *_: None)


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
    parser.add_argument("--alloc-from-sample", type=int, default=16,
                        help="without --full, how many N the alloc-from model tries (16)")
    parser.add_argument("--models", default=",".join(MODELS),
                        help="the fault models to run, comma-separated (all: " + ",".join(MODELS) + ")")
    parser.add_argument("--jobs", type=int, default=min(2, os.cpu_count() or 1))
    parser.add_argument("--strace", default="strace")
    parser.add_argument("programs", nargs="+",
                        choices=["glyphkiln", "glyphkiln-raw", "glyphkiln-first", "inspect-png",
                                 "inspect-bmfont", "inspect-config"])
    options = parser.parse_args()
    models = [model for model in options.models.split(",") if model]
    unknown = set(models) - set(MODELS)
    if unknown:
        parser.error(f"unknown models: {', '.join(sorted(unknown))}")

    if shutil.which(options.strace) is None:
        print(f"{options.strace} is missing; scripts/install-deps installs it")
        return 1
    give_runs_default_signals()
    work = os.path.abspath(options.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    harness = Harness(os.path.abspath(options.shim), options.strace)
    if any(name.startswith("inspect") for name in options.programs) and not options.inspect:
        parser.error("the inspector's sweeps need --inspect")
    inspect = os.path.abspath(options.inspect) if options.inspect else ""
    programs = Programs(os.path.abspath(options.glyphkiln), inspect, os.path.join(work, "prepare"))
    plan = Plan(options.full, options.alloc_stride, max(2, options.alloc_from_sample),
                max(2, options.syscall_sample))
    passed = True
    for name in options.programs:
        passed &= sweep(harness, programs.make(name), work, models, plan, options.jobs)
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
