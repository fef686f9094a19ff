"""Runs the trackers the accuracy tool compares on a list of sound files: the batch analyser's
two methods, and the peers (Burg formants at several ceilings, and the Tcl sound toolkit's
formant command), the peers' readings cached by file content and settings."""

import concurrent.futures
import hashlib
import json
import os
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

HOP = 110  # 10 ms at 11025 Hz
WIDE_VIEW_AREA = "3300,150,600,1200"  # F2 600-3300 Hz across, F1 150-1200 Hz up
MARKER_CONFIDENCE = 20
CEILINGS = (5000, 5500, 6000)

# Seconds of sound each tracker's frame looks at, ending at (ours) or centred on (peers) its
# time: the precise method the newest 512 samples, the standard one the newest 4096.
OURS = {
    "precise": {"args": ["--method", "precise"], "window": 512 / 11025},
    "standard": {"args": ["--method", "standard", "--view-area", WIDE_VIEW_AREA],
                 "window": 4096 / 11025},
}
PRAAT_HALF_WINDOW = 0.025  # a 0.025 s Burg window spans twice that
SNACK_HALF_WINDOW = 0.0245


def tracker_names():
    return list(OURS) + ["praat%d" % c for c in CEILINGS] + ["snack"]


def analyser():
    return os.environ.get("SONAGROVE_ANALYSE",
                          os.path.join(ROOT, "build", "bin", "sonagrove-analyse"))


def jobs():
    return max(1, os.cpu_count() or 1)


def chunks(items, count):
    count = max(1, min(count, len(items)))
    return [items[i::count] for i in range(count)]


class Frame:
    """One frame of a tracker: the span of sound it looks at, whether the tracker found a voice
    there and whether it gave a formant reading (our marker; a peer's F1 and F2 while voiced)."""
    __slots__ = ("start", "end", "voiced", "reading", "f1", "f2")

    def __init__(self, start, end, voiced, reading, f1, f2):
        self.start, self.end, self.voiced, self.reading = start, end, voiced, reading
        self.f1, self.f2 = f1, f2

    @property
    def time(self):
        return (self.start + self.end) / 2

    def as_tuple(self):
        return (self.time, self.voiced, self.reading, self.f1, self.f2)


def _run(command):
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        raise RuntimeError("%s failed (status %d): %s" % (os.path.basename(command[0]),
                                                           done.returncode, done.stderr.strip()))
    return done.stdout


def _parse_ours(text, files, window):
    """The batch analyser's CSV for several files: blocks after "# FILE" lines (none with a
    single file). F1 is y1 and F2 x1 with either view area used here."""
    out = {f: [] for f in files}
    current = files[0] if len(files) == 1 else None
    for line in text.splitlines():
        if line.startswith("# "):
            current = line[2:]
            continue
        if not line or line.startswith("time_s"):
            continue
        v = line.split(",")
        end = float(v[0])
        # Our methods' voicing decision is the marker itself: the precise method names a
        # period in noise and silence too (with a low score), so "a pitch was found" would
        # count frames as voiced that the program never shows.
        reading = int(v[6]) >= MARKER_CONFIDENCE
        out[current].append(Frame(end - window, end, reading, reading, float(v[5]), float(v[4])))
    return out


def run_ours(name, files):
    """Frames of one of our methods for each file, the files spread over a process per core."""
    binary = analyser()
    if not os.access(binary, os.X_OK):
        raise RuntimeError("no batch analyser at %s (build it, or set SONAGROVE_ANALYSE)" % binary)
    setup = OURS[name]

    def one(part):
        text = _run([binary, "--hop", str(HOP), "--format", "csv"] + setup["args"] + part)
        return _parse_ours(text, part, setup["window"])

    result = {}
    with concurrent.futures.ThreadPoolExecutor(jobs()) as pool:
        for part in pool.map(one, chunks(list(files), jobs())):
            result.update(part)
    return result


def file_hash(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def _script_hash(name):
    return file_hash(os.path.join(HERE, name))[:16]


def _parse_peer_blocks(text):
    """'# PATH' blocks of 'time f1 f2 voiced' lines, optionally split by 'C CEILING' lines."""
    out = {}
    path, key = None, None
    for line in text.splitlines():
        if line.startswith("# "):
            path, key = line[2:], None
            out[path] = {}
        elif line.startswith("C "):
            key = int(float(line[2:]))
            out[path][key] = []
        elif line.strip():
            t, f1, f2, voiced = line.split()
            undefined = f1.startswith("--") or f2.startswith("--")
            out[path].setdefault(key, []).append(
                [float(t), None if undefined else float(f1), None if undefined else float(f2),
                 voiced == "1"])
    return out


def _run_praat(files, workdir):
    listing = os.path.join(workdir, "praat-list.txt")
    result = os.path.join(workdir, "praat-out.txt")
    with open(listing, "w") as f:
        f.write("\n".join(files) + "\n")
    _run(["praat", "--run", os.path.join(HERE, "peers.praat"), listing, result,
          " ".join(str(c) for c in CEILINGS)])
    with open(result) as f:
        return _parse_peer_blocks(f.read())


def _run_snack(files, workdir):
    listing = os.path.join(workdir, "snack-list.txt")
    result = os.path.join(workdir, "snack-out.txt")
    with open(listing, "w") as f:
        f.write("\n".join(files) + "\n")
    _run(["tclsh", os.path.join(HERE, "peers.tcl"), listing, result])
    with open(result) as f:
        return {path: blocks[None] for path, blocks in _parse_peer_blocks(f.read()).items()}


PEERS = {
    "praat": {"run": _run_praat, "script": "peers.praat",
              "settings": "burg 0.01 5 %s 0.025 50 pitch 75 600" % ",".join(map(str, CEILINGS))},
    "snack": {"run": _run_snack, "script": "peers.tcl",
              "settings": "formant defaults, pitch esps 75 600"},
}


def peer_readings(files, cache_dir):
    """Raw frames of each peer for each file, from the cache where the same content was read
    with the same settings before; the rest run now, a process per core and peer."""
    hashes = {f: file_hash(f) for f in files}
    result = {}
    for peer, spec in PEERS.items():
        tag = hashlib.sha256((spec["settings"] + _script_hash(spec["script"])).encode()).hexdigest()[:16]
        folder = os.path.join(cache_dir, "peers", peer + "-" + tag)
        os.makedirs(folder, exist_ok=True)
        missing = []
        result[peer] = {}
        for f in files:
            cached = os.path.join(folder, hashes[f] + ".json")
            if os.path.exists(cached):
                with open(cached) as c:
                    result[peer][f] = json.load(c)
            else:
                missing.append(f)
        if not missing:
            continue

        def one(part):
            with tempfile.TemporaryDirectory(dir=cache_dir) as work:
                return spec["run"](part, work)

        with concurrent.futures.ThreadPoolExecutor(jobs()) as pool:
            for part in pool.map(one, chunks(missing, jobs())):
                for f, frames in part.items():
                    # JSON keys are strings: the ceilings come back as text.
                    frames = json.loads(json.dumps(frames))
                    result[peer][f] = frames
                    temporary = os.path.join(folder, hashes[f] + ".json.part")
                    with open(temporary, "w") as c:
                        json.dump(frames, c)
                    os.replace(temporary, os.path.join(folder, hashes[f] + ".json"))
        lost = [f for f in missing if f not in result[peer]]
        if lost:
            raise RuntimeError("%s gave no readings for %s" % (peer, ", ".join(lost[:3])))
    return result


def peer_frames(raw):
    """The peers' raw frames as Frames per tracker name and file."""
    out = {}
    for c in CEILINGS:
        out["praat%d" % c] = {
            f: [Frame(t - PRAAT_HALF_WINDOW, t + PRAAT_HALF_WINDOW, v, v and f1 is not None,
                      f1 or 0.0, f2 or 0.0) for t, f1, f2, v in blocks[str(c)]]
            for f, blocks in raw["praat"].items()}
    out["snack"] = {
        f: [Frame(t - SNACK_HALF_WINDOW, t + SNACK_HALF_WINDOW, v, v and f1 is not None,
                  f1 or 0.0, f2 or 0.0) for t, f1, f2, v in frames]
        for f, frames in raw["snack"].items()}
    return out


def all_frames(files, cache_dir):
    """Frames of every tracker (tracker_names() order) for each file."""
    frames = {}
    with concurrent.futures.ThreadPoolExecutor(3) as pool:
        ours = {name: pool.submit(run_ours, name, files) for name in OURS}
        peers = pool.submit(peer_readings, files, cache_dir)
        for name, future in ours.items():
            frames[name] = future.result()
        frames.update(peer_frames(peers.result()))
    return frames
