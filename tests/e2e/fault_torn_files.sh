#!/usr/bin/env bash
# kill -9 while a file is being written never leaves a torn file: after each kill the file is
# byte for byte the old one or the new one. Two writers, each killed 200 times with the real
# binary: am-proj replacing an application file (Alice.app, written by the distro form) and
# amview replacing CONFIG (the editor's Y). Half the kills fall at a random moment of the
# run, half just after the writer's temporary file appears, inside the write itself. The
# programs read their keys from redirected standard input, without a terminal (a killed
# program cannot put one back, and it keeps the 400 runs fast). Prints the trials and results.
set -u
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 0; }
SRC=${AM_SRC:?AM_SRC not set}
VIEWER=${AM_BIN:?AM_BIN not set}/amview/amview
PROJ=$AM_BIN/am-proj/am-proj
[ -x "$VIEWER" ] || { echo "FAIL: $VIEWER not built"; exit 1; }
[ -x "$PROJ" ] || { echo "FAIL: $PROJ not built"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

python3 - "$SRC" "$VIEWER" "$PROJ" "$WORK" "${AM_TORN_TRIALS:-200}" <<'PY'
import glob, os, random, shutil, signal, subprocess, sys, threading, time

src, viewer, proj, work, trials = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
POLL_S = 0.0002          # how often a trial looks for the temporary file
KILL_AFTER_TEMP_S = 0.003  # a kill lands up to this long after the temporary appears
LATEST_S = 20.0          # a run that has not ended by then has hung

# The answers of the distro form: name, the five common rows, eight distro rows, four reasons,
# then the key after the banner; the end of input then quits.
ANSWERS = ["Alice Smith", "al", "555-0100", "1 Road", "Town", "12345", "The Board", "555-0101",
           "2", "Soft", "100", "50", "modem", "none", "one", "two", "three", "four"]
PROJ_INPUT = ("distro\n" + "\n".join(ANSWERS) + "\n" + "x").encode()
OLD_APP = b"AN OLDER APPLICATION\r\nfrom an earlier run\r\n"

def config_text(mask):
    return ("%s\r\n%s\r\n0\r\n\r\n;Line 1 - Directory to search for files\r\n;Line 2 - File Mask\r\n"
            ";Line 3 - Delay Speed [0-10] (0 Being Fastest)\r\n" % (os.path.join(work, "art"), mask)).encode()
OLD_CONFIG = config_text("*.ANS")
# Presents and title keys, the editor, three lines (a new mask), Y; the end of input then leaves.
VIEWER_INPUT = b"  c\n*.NEW\n\nY"

def write_atomic(path, data):
    with open(path + ".reset", "wb") as f:
        f.write(data)
    os.replace(path + ".reset", path)

def temporaries(d, target):
    return [n for n in os.listdir(d) if n.startswith("." + target + ".") and n.endswith("~")]

class Writer:
    def __init__(self, name, program, target, old, input_bytes, setup):
        self.name, self.program, self.target, self.old = name, program, target, old
        self.input_path = os.path.join(work, name + ".in")
        with open(self.input_path, "wb") as f:
            f.write(input_bytes)
        self.setup = setup
        self.new = None
        self.write_at = None  # seconds from the start until the temporary appeared, uncut

    def run(self, d, kill_at=None, kill_on_temp=None):
        """One run in directory d; returns (killed, temp_seen_at_kill)."""
        write_atomic(os.path.join(d, self.target), self.old)
        for t in temporaries(d, self.target):
            os.unlink(os.path.join(d, t))
        with open(self.input_path, "rb") as stdin:
            p = subprocess.Popen([self.program], cwd=d, stdin=stdin, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL, start_new_session=True)
        start = time.monotonic()
        seen_temp = None
        if kill_on_temp is not None and self.write_at:
            time.sleep(max(0.0, self.write_at - 0.05))  # nothing to watch before the write
        while p.poll() is None:
            now = time.monotonic() - start
            if now > LATEST_S:
                p.kill()
                p.wait()
                raise SystemExit("FAIL: %s hung" % self.name)
            if kill_on_temp is not None:
                if seen_temp is None and temporaries(d, self.target):
                    seen_temp = now
                if seen_temp is not None and now >= seen_temp + kill_on_temp:
                    break
            elif now >= kill_at:
                break
            time.sleep(POLL_S)
        temp_now = bool(temporaries(d, self.target))
        killed = p.poll() is None
        if killed:
            os.kill(p.pid, signal.SIGKILL)
        p.wait()
        return killed, temp_now, time.monotonic() - start, seen_temp

    def reference(self, d):
        """An uncut run: the new file, and when its write begins."""
        killed, _, took, seen = self.run(d, kill_on_temp=LATEST_S)
        data = open(os.path.join(d, self.target), "rb").read()
        if data == self.old:
            raise SystemExit("FAIL: %s did not write %s" % (self.name, self.target))
        self.new, self.duration, self.write_at = data, took, seen

def proj_setup(d):
    for f in glob.glob(os.path.join(src, "am-proj", "*.ans")):
        shutil.copy(f, d)

def viewer_setup(d):
    pass

os.makedirs(os.path.join(work, "art"))
with open(os.path.join(work, "art", "HELLO.ANS"), "wb") as f:
    f.write(b"\x1b[1;33mhello\r\n")

writers = [
    Writer("am-proj", proj, "Alice.app", OLD_APP, PROJ_INPUT, proj_setup),
    Writer("amview", viewer, "CONFIG", OLD_CONFIG, VIEWER_INPUT, viewer_setup),
]
WORKERS = {"am-proj": 4, "amview": 25}  # amview spends two seconds in its delays before the write

failed = False
print("%-8s %-9s %6s %6s %6s %6s %10s %6s" % ("writer", "file", "trials", "old", "new", "torn",
                                                "mid-write", "temps"))
for w in writers:
    dirs = []
    for i in range(WORKERS[w.name]):
        d = os.path.join(work, "%s-%d" % (w.name, i))
        os.makedirs(d)
        w.setup(d)
        dirs.append(d)
    w.reference(dirs[0])
    counts = {"old": 0, "new": 0, "torn": 0, "mid": 0, "temps": 0}
    lock = threading.Lock()
    plan = [(i % 2 == 0) for i in range(trials)]  # True: kill just after the temporary appears
    random.shuffle(plan)
    queue = list(plan)

    def worker(d):
        rng = random.Random()
        while True:
            with lock:
                if not queue:
                    return
                on_temp = queue.pop()
            if on_temp:
                _, temp_now, _, _ = w.run(d, kill_on_temp=rng.uniform(0, KILL_AFTER_TEMP_S))
            else:
                _, temp_now, _, _ = w.run(d, kill_at=rng.uniform(0, w.duration))
            data = open(os.path.join(d, w.target), "rb").read() if os.path.exists(
                os.path.join(d, w.target)) else None
            left = len(temporaries(d, w.target))
            with lock:
                if data == w.old:
                    counts["old"] += 1
                elif data == w.new:
                    counts["new"] += 1
                else:
                    counts["torn"] += 1
                    print("torn %s: %r" % (w.target, data))
                counts["mid"] += temp_now
                counts["temps"] += left

    threads = [threading.Thread(target=worker, args=(d,)) for d in dirs]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    print("%-8s %-9s %6d %6d %6d %6d %10d %6d" % (w.name, w.target, trials, counts["old"],
                                                  counts["new"], counts["torn"], counts["mid"],
                                                  counts["temps"]))
    if counts["torn"] or counts["old"] + counts["new"] != trials:
        failed = True
    if counts["mid"] == 0:
        print("FAIL: no kill fell inside a write of %s" % w.target)
        failed = True
print("(mid-write: kills while the temporary file existed; temps: hidden temporaries a kill left)")
sys.exit(1 if failed else 0)
PY
rc=$?
[ $rc -eq 0 ] && echo "PASS" || echo "FAIL: a killed write left a torn or missing file"
exit $rc
