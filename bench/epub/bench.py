#!/usr/bin/env python3
"""EPUB layout against MuPDF's mutool, in one run (see README.md).

  bench.py <build dir> <work dir> <book.epub>...

For each book, three runs of each program; the first is the cold one (for
BookHost no Wine session is running before it), the best of the three is
reported beside it. Whole process: BookHost.exe --quiet under Wine (session
start included in the cold run) against `mutool draw -F txt`. In process:
the host's Open+Prepare+Paginate (--timing) against a `mutool run` script
timing its open, layout and page count. Peak memory: the largest resident
set of each process (wait4), and the host's own peak working set.
"""
import html
import os
import re
import subprocess
import sys
import time
import zipfile
from pathlib import Path

WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver64"
RUNS = 3

# Every size explicit, the host's page: A4, 20 mm margins, 11 pt (14.67 px) text.
USER_CSS = """@page { size: 210mm 297mm; margin: 20mm; }
html, body { margin: 0; padding: 0; font-size: 11pt; }
"""
LAYOUT_JS = """var t0 = Date.now();
setUserCSS(read(scriptArgs[1]));
var doc = typeof Document.openDocument == "function" ? Document.openDocument(scriptArgs[0])
                                                     : new Document(scriptArgs[0]);
doc.layout(595, 842, 11);
var pages = doc.countPages();
print(pages + " " + (Date.now() - t0));
"""


def run_capture(argv, env, out_path):
    """(milliseconds, peak resident MB, exit code) of one process, its output in out_path. The peak is
    the largest resident set of the process and of the children it waited for (wait4)."""
    start = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        try:
            fd = os.open(out_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
            os.dup2(fd, 1)
            devnull = os.open(os.devnull, os.O_WRONLY)
            os.dup2(devnull, 2)
            os.execve(argv[0], argv, env)
        finally:
            os._exit(127)
    _, status, usage = os.wait4(pid, 0)
    return (time.perf_counter() - start) * 1000, usage.ru_maxrss / 1024.0, os.waitstatus_to_exitcode(status)


def text_megabytes(book):
    """UTF-8 megabytes of the text of the book's (X)HTML documents."""
    total = 0
    with zipfile.ZipFile(book) as z:
        for name in z.namelist():
            if not re.search(r"\.x?html?$", name, re.I):
                continue
            source = z.read(name).decode("utf-8", "replace")
            body = source.find("<body")
            source = source[body:] if body >= 0 else source
            source = re.sub(r"<(script|style)\b.*?</\1>", "", source, flags=re.S | re.I)
            text = html.unescape(re.sub(r"<[^>]*>", "", source))
            total += len(re.sub(r"\s+", " ", text).encode("utf-8"))
    return total / 1e6


def winpath(path):
    return "Z:" + str(path).replace("/", "\\")


def wine_env(build):
    env = dict(os.environ)
    env["WINEPREFIX"] = str(build / "wineprefix")
    env["WINEDEBUG"] = "-all"
    env["WINEDLLOVERRIDES"] = "mscoree,mshtml="
    env["WINEARCH"] = "win64"
    if not env.get("DISPLAY"):
        xvfb = build / ".xvfb"
        if xvfb.exists():
            env["DISPLAY"] = ":" + xvfb.read_text().split()[0]
    env.pop("TAVIK_STANDIN_DIR", None)  # the library's defaults: no call log
    return env


def end_session(env):
    subprocess.run([WINESERVER, "-k"], env=env, stderr=subprocess.DEVNULL)
    subprocess.run([WINESERVER, "-w"], env=env, stderr=subprocess.DEVNULL)


def field(text, pattern):
    m = re.search(pattern, text, re.M)
    return float(m.group(1)) if m else None


def host_runs(build, env, book, out):
    """Cold and best (ms) of whole process and in process, peaks, pages."""
    # run.sh leaves copies without debug information in <work>/host.
    stripped = out.parent / "host" / "BookHost.exe"
    exe = stripped if stripped.exists() else build / "bin" / "BookHost.exe"
    argv = [WINE, str(exe), winpath(book), "--out", winpath(out), "--quiet", "--timing",
            "--page", "210x297", "--margins", "20,20,20,20", "--dpi", "96", "--font-size", "14.67"]
    end_session(env)
    results = []
    for _ in range(RUNS):
        ms, rss, code = run_capture(argv, env, out / "host.txt")
        report = (out / "host.txt").read_text(errors="replace")
        results.append({"whole": ms, "inproc": field(report, r"^time total ([\d.]+)"), "rss": rss,
                        "ws": field(report, r"^peak working set ([\d.]+)"),
                        "private": field(report, r"^peak private ([\d.]+)"),
                        "pages": field(report, r"^pages (\d+)"), "code": code})
    return results


def mutool_runs(work, book):
    layout, whole = [], []
    for _ in range(RUNS):
        out = work / "mu.txt"
        ms, rss, code = run_capture(["/usr/bin/mutool", "run", str(work / "layout.js"), str(book),
                                          str(work / "user.css")], dict(os.environ), out)
        words = out.read_text(errors="replace").split()
        layout.append({"inproc": float(words[-1]) if len(words) >= 2 else None,
                       "pages": float(words[-2]) if len(words) >= 2 else None, "rss": rss, "whole": ms})
        ms, rss, code = run_capture(["/usr/bin/mutool", "draw", "-q", "-F", "txt", "-W", "595", "-H", "842",
                                          "-S", "11", "-U", str(work / "user.css"), "-o", "/dev/null", str(book)],
                                         dict(os.environ), work / "mu-draw.txt")
        whole.append({"whole": ms, "rss": rss})
    return layout, whole


def best(results, key):
    values = [r[key] for r in results if r.get(key) is not None]
    return min(values) if values else None


def fmt(value, digits=0):
    return "-" if value is None else "%.*f" % (digits, value)


def ratio(a, b):
    return "-" if a is None or not b else "%.2f" % (a / b)


def main():
    build, work = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    books = [Path(b).resolve() for b in sys.argv[3:]]
    (work / "user.css").write_text(USER_CSS)
    (work / "layout.js").write_text(LAYOUT_JS)
    env = wine_env(build)
    have_mutool = os.path.exists("/usr/bin/mutool")
    if not have_mutool:
        print("mutool not found (apt-get install mupdf-tools): the host runs alone")
    rows = []
    for book in books:
        out = work / book.stem
        out.mkdir(exist_ok=True)
        host = host_runs(build, env, book, out)
        layout, whole = mutool_runs(work, book) if have_mutool else ([{}], [{}])
        rows.append((book.stem, text_megabytes(book), host, layout, whole))
        sys.stdout.write(".")
        sys.stdout.flush()
    end_session(env)
    print()

    print("In process (Open+Prepare+Paginate vs mutool run: open, layout, count pages), ms")
    print("%-20s %7s %6s %6s %9s %9s %9s %9s %6s %6s" % ("book", "text MB", "pages", "mu-pg", "host-cold", "host-best",
                                                         "mu-cold", "mu-best", "cold×", "best×"))
    for name, mb, host, layout, whole in rows:
        print("%-20s %7.2f %6s %6s %9s %9s %9s %9s %6s %6s" % (
            name, mb, fmt(host[0]["pages"]), fmt(layout[0].get("pages")), fmt(host[0]["inproc"]),
            fmt(best(host, "inproc")), fmt(layout[0].get("inproc")), fmt(best(layout, "inproc")),
            ratio(host[0]["inproc"], layout[0].get("inproc")), ratio(best(host, "inproc"), best(layout, "inproc"))))
    print()
    print("Whole process (BookHost --quiet under Wine, session start in the cold run, vs mutool draw -F txt), ms")
    print("%-20s %9s %9s %9s %9s %6s %6s" % ("book", "host-cold", "host-best", "mu-cold", "mu-best", "cold×", "best×"))
    for name, mb, host, layout, whole in rows:
        print("%-20s %9s %9s %9s %9s %6s %6s" % (
            name, fmt(host[0]["whole"]), fmt(best(host, "whole")), fmt(whole[0].get("whole")),
            fmt(best(whole, "whole")), ratio(host[0]["whole"], whole[0].get("whole")),
            ratio(best(host, "whole"), best(whole, "whole"))))
    print()
    print("Peak memory, MB (largest of the three runs): resident set of the host process (Wine's own")
    print("share included) and the host's peak working set and private bytes, against mutool run / draw")
    print("%-20s %8s %8s %9s %8s %8s %7s %7s" % ("book", "host-rss", "host-ws", "host-priv", "mu-run", "mu-draw",
                                                 "rss×", "ws×"))
    for name, mb, host, layout, whole in rows:
        rss = max(r["rss"] for r in host)
        ws = max((r["ws"] for r in host if r["ws"] is not None), default=None)
        priv = max((r["private"] for r in host if r["private"] is not None), default=None)
        mu_run = max((r["rss"] for r in layout if "rss" in r), default=None)
        mu_draw = max((r["rss"] for r in whole if "rss" in r), default=None)
        print("%-20s %8.0f %8s %9s %8s %8s %7s %7s" % (name, rss, fmt(ws), fmt(priv), fmt(mu_run), fmt(mu_draw),
                                                       ratio(rss, mu_draw), ratio(ws, mu_run)))
    failed = [(name, r["code"]) for name, _, host, _, _ in rows for r in host if r["code"] != 0]
    if failed:
        print("host exit codes other than 0: %s" % failed)


if __name__ == "__main__":
    main()
