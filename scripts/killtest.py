#!/usr/bin/env python3
"""Kill test of the whole game: scripts/killtest.py GAME KILLS [options].

Starts headless autopilot runs on one save folder, kills each with SIGKILL at a random moment of
a chosen phase (a run, the game over's count-up, the celebration's payout), and checks what the
next start loads from that folder:
  - the profile loads: once a profile file is on disk, the next start never begins a new one;
  - at most the run in progress is lost: coins and best score never fall below what the killed
    process started from;
  - no reward is paid twice: the coins gained are no more than the grants the killed process
    logged (each is logged before it is applied), leaving out rewards still queued in the profile
    (their coins cannot be in it yet), and a reward whose payout was settled on disk is never paid
    again by a later process.
Each series of kills has a fresh save folder. The game logs what the checks read at info level
(RAILWILD_LOG=info): "Profile: ..." at load, "Screen: ..."/"Popup: ..." as they show, and
"Coins granted: N what [uid]".
"""

import argparse
import concurrent.futures
import glob
import os
import random
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

PROFILE_LOADED = re.compile(r"Profile: loaded, coins (-?\d+), best (-?\d+), pending \[([\d,]*)\]")
PROFILE_NEW = re.compile(r"Profile: new")
GRANT = re.compile(r"Coins granted: (-?\d+) (run|doubled|reward (-?\d+)|daily word|free reward)$")
MARKER = re.compile(r"\] (Screen|Popup): (\S+)")

# What the kill aims at: the screen or popup whose showing starts the phase, and how long after it
# (seconds of wall time; headless frames run far faster than real time) the kill may come.
PHASES = {
    "run": ("Screen", "IngameUI", 0.25),
    "gameover": ("Screen", "GameoverUI", 0.03),
    "celebration": ("Popup", "CelebrationPopup", 0.03),
}
LANDED = {("Screen", "IngameUI"): "run", ("Screen", "GameoverUI"): "gameover",
          ("Popup", "CelebrationPopup"): "celebration"}


class Profile:
    def __init__(self, loaded, coins=0, best=0, pending=()):
        self.loaded, self.coins, self.best, self.pending = loaded, coins, best, set(pending)


def profile_files(save_dir):
    # The profile's copies: "playerdata" and its numbered slots (game/meta/FileUtil).
    return [f for f in glob.glob(os.path.join(save_dir, "*"))
            if re.fullmatch(r"playerdata(\.\d+)?", os.path.basename(f), re.IGNORECASE)]


def parse_profile(line):
    m = PROFILE_LOADED.search(line)
    if m:
        pending = [int(u) for u in m.group(3).split(",") if u]
        return Profile(True, int(m.group(1)), int(m.group(2)), pending)
    if PROFILE_NEW.search(line):
        return Profile(False)
    return None


def start(game, save_dir, seed, extra):
    env = dict(os.environ, RAILWILD_LOG="info")
    cmd = [game, "--headless", "--seed", str(seed), "--save-dir", save_dir] + extra
    return subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env, bufsize=0)


def read_lines(proc, buffer, timeout):
    """Lines of the process's log that arrive within `timeout`; [] at its end."""
    ready, _, _ = select.select([proc.stderr], [], [], timeout)
    if not ready:
        return None
    chunk = os.read(proc.stderr.fileno(), 65536)
    if not chunk:
        return []
    buffer[0] += chunk
    *lines, buffer[0] = buffer[0].split(b"\n")
    return [l.decode("utf-8", "replace") for l in lines]


def killed_run(game, save_dir, rng, phase, seed):
    """Runs the autopilot until the chosen phase, kills it; returns (profile line, grants, landed)."""
    kind, name, spread = PHASES[phase]
    occurrence = rng.randint(1, 3)
    proc = start(game, save_dir, seed, ["--bot", "--seconds", "100000"])
    buffer, log, seen, deadline, kill_at = [b""], [], 0, time.monotonic() + 15, None
    while True:
        now = time.monotonic()
        if kill_at is not None and now >= kill_at:
            break
        wait = (kill_at - now) if kill_at is not None else max(0.0, deadline - now)
        lines = read_lines(proc, buffer, wait)
        if lines == []:
            break  # ended by itself
        for line in lines or []:
            log.append(line)
            m = MARKER.search(line)
            if kill_at is None and m and (m.group(1), m.group(2)) == (kind, name):
                seen += 1
                if seen == occurrence:
                    kill_at = time.monotonic() + rng.uniform(0, spread)
        if lines is None and kill_at is None:
            break  # the phase never came: kill where it stands
    ended_itself = proc.poll() is not None
    if not ended_itself:
        proc.send_signal(signal.SIGKILL)
    # Whatever it wrote before dying is still in the pipe.
    while True:
        lines = read_lines(proc, buffer, 5)
        if not lines:
            break
        log.extend(lines)
    proc.wait()
    return log, ended_itself


def summarise(log):
    profile, grants, landed = None, [], "start-up"
    for line in log:
        if profile is None:
            profile = parse_profile(line)
        m = GRANT.search(line)
        if m:
            grants.append((int(m.group(1)), m.group(2), int(m.group(3)) if m.group(3) else None))
        m = MARKER.search(line)
        if m:
            landed = LANDED.get((m.group(1), m.group(2)), "menu")
    return profile, grants, landed


def series(game, kills, seed, keep):
    rng = random.Random(seed)
    save_dir = tempfile.mkdtemp(prefix="railwild-kill-")
    failures, landed_counts, granted = [], {}, 0
    before = Profile(False)  # a fresh folder: nothing saved yet
    settled = set()
    previous_grants = []

    def check(profile, had_files, what, grants):
        nonlocal before
        if profile is None:
            failures.append(f"seed {seed}, {what}: no 'Profile:' line at start-up")
            return
        if had_files and not profile.loaded:
            failures.append(f"seed {seed}, {what}: a profile was on disk but the next start began a new one")
            return
        if not profile.loaded:
            return  # nothing was saved yet
        if profile.coins < before.coins or profile.best < before.best:
            failures.append(f"seed {seed}, {what}: went backwards: coins {before.coins} -> {profile.coins}, "
                            f"best {before.best} -> {profile.best}")
        bound = sum(a for a, _, uid in grants if uid is None or uid not in profile.pending)
        if profile.coins - before.coins > bound:
            failures.append(f"seed {seed}, {what}: {profile.coins - before.coins} coins gained but only "
                            f"{bound} granted (a reward paid twice?)")
        for _, _, uid in grants:
            if uid is not None and uid not in profile.pending:
                if uid in settled:
                    failures.append(f"seed {seed}, {what}: reward {uid} paid again after it was settled")
                settled.add(uid)
        before = profile

    for k in range(kills):
        phase = rng.choice(sorted(PHASES))
        had_files = bool(profile_files(save_dir))
        log, ended_itself = killed_run(game, save_dir, rng, phase, rng.randint(1, 1_000_000))
        profile, grants, landed = summarise(log)
        check(profile, had_files, f"start after kill {k}", previous_grants)
        previous_grants = grants
        granted += sum(a for a, _, _ in grants)
        landed_counts[landed] = landed_counts.get(landed, 0) + 1
        if ended_itself:
            failures.append(f"seed {seed}, kill {k}: the game ended before it was killed")
    # One more start reads what the last kill left.
    had_files = bool(profile_files(save_dir))
    proc = start(game, save_dir, 1, ["--frames", "5"])
    _, err = proc.communicate(timeout=120)
    profile, _, _ = summarise(err.decode("utf-8", "replace").splitlines())
    check(profile, had_files, "start after the last kill", previous_grants)
    if proc.returncode != 0:
        failures.append(f"seed {seed}: the start after the last kill exited {proc.returncode}")
    final = before
    if keep or failures:
        print(f"killtest: series {seed} kept in {save_dir}", flush=True)
    else:
        shutil.rmtree(save_dir, ignore_errors=True)
    return failures, landed_counts, granted, final


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("game")
    ap.add_argument("kills", type=int)
    ap.add_argument("--per-series", type=int, default=10, help="kills on one save folder (default 10)")
    ap.add_argument("--jobs", type=int, default=2, help="series at a time (default 2)")
    ap.add_argument("--seed", type=int, default=1, help="first series' seed (default 1)")
    ap.add_argument("--keep", action="store_true", help="keep every series' save folder")
    args = ap.parse_args()
    sizes = [args.per_series] * (args.kills // args.per_series)
    if args.kills % args.per_series:
        sizes.append(args.kills % args.per_series)
    began = time.monotonic()
    failures, landed, granted, coins, best = [], {}, 0, 0, 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = [pool.submit(series, args.game, n, args.seed + i, args.keep) for i, n in enumerate(sizes)]
        for f in futures:
            fs, counts, g, final = f.result()
            failures += fs
            granted += g
            coins += final.coins
            best = max(best, final.best)
            for k, v in counts.items():
                landed[k] = landed.get(k, 0) + v
    where = ", ".join(f"{k} {v}" for k, v in sorted(landed.items()))
    print(f"killtest: {args.kills} kills in {len(sizes)} series ({where}); {coins} coins banked in the end, "
          f"{granted} granted in logs, best score {best}; {len(failures)} failed; "
          f"{time.monotonic() - began:.0f} s")
    for f in failures:
        print("killtest: FAILED " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
