#!/usr/bin/env python3
"""Turns a program built with this toolchain into a folder that runs on Windows (what windeployqt does
on Windows, done here on Linux):

    deploy.py <build>/bin/orvo-checkin.exe <stage folder> --qmldir <the program's QML sources>

Into <stage folder> go: the executable; its asset bundle (<exe folder>/assets, without .env) unless
--no-assets; the Qt plugins its Qt modules need (platforms, styles, image formats, icon engines, TLS,
network information, SQL drivers, multimedia); the QML modules the program's QML imports, found by
the host qmlimportscanner as windeployqt finds them; and every DLL that any of these imports and that
is not part of Windows, found by reading their import tables (objdump -p) and looked up in target/bin,
then in the MinGW-w64 compiler's runtime folders. Exits with status 1 when a needed DLL or plugin is
found nowhere. Paths are relative to this file, so the folder may be unpacked anywhere.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
QT = os.path.join(HERE, "target")
HOST = os.path.join(HERE, "host")
TRIPLE = "x86_64-w64-mingw32"

# Plugins by the Qt module that loads them (windeployqt's choice for these modules, less the ones
# this program has no use for: the Direct2D platform, the virtual keyboard, generic input plugins).
PLUGINS = {
    "qt6gui.dll": ["platforms/qwindows.dll", "imageformats/qgif.dll", "imageformats/qico.dll",
                   "imageformats/qjpeg.dll", "imageformats/qsvg.dll", "iconengines/qsvgicon.dll"],
    "qt6widgets.dll": ["styles/qmodernwindowsstyle.dll"],
    "qt6network.dll": ["tls/qschannelbackend.dll", "tls/qcertonlybackend.dll",
                       "networkinformation/qnetworklistmanager.dll"],
    "qt6sql.dll": ["sqldrivers/qsqlite.dll"],
    "qt6multimedia.dll": ["multimedia/windowsmediaplugin.dll"],
}


def objdump():
    for name in (f"{TRIPLE}-objdump", "objdump"):
        path = shutil.which(name)
        if path:
            return path
    sys.exit("deploy.py: no objdump (apt-get install binutils-mingw-w64-x86-64)")


def imports(path, tool):
    out = subprocess.run([tool, "-p", path], capture_output=True, text=True, check=True).stdout
    return re.findall(r"DLL Name: (\S+)", out)


def runtime_dirs():
    """Folders holding the compiler's runtime DLLs (libstdc++-6, libgcc_s_seh-1, libwinpthread-1)."""
    dirs = [os.path.join(QT, "bin")]
    gcc = shutil.which(f"{TRIPLE}-g++-posix") or shutil.which(f"{TRIPLE}-g++")
    if gcc:
        for dll in ("libstdc++-6.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll"):
            found = subprocess.run([gcc, f"-print-file-name={dll}"], capture_output=True,
                                   text=True).stdout.strip()
            if os.path.isabs(found) and os.path.isfile(found):
                dirs.append(os.path.dirname(found))
    return [d for d in dict.fromkeys(dirs) if os.path.isdir(d)]


def index(dirs):
    found = {}
    for d in dirs:
        for name in os.listdir(d):
            if name.lower().endswith(".dll") and os.path.isfile(os.path.join(d, name)):
                found.setdefault(name.lower(), os.path.join(d, name))
    return found


def qml_modules(qmldir):
    """The QML modules that the QML under qmldir imports, as qmlimportscanner resolves them
    against target/qml (their own imports included)."""
    scanner = None
    for d in ("libexec", "bin"):
        candidate = os.path.join(HOST, d, "qmlimportscanner")
        if os.path.isfile(candidate):
            scanner = candidate
    if scanner is None:
        sys.exit("deploy.py: host/libexec/qmlimportscanner is missing")
    out = subprocess.run([scanner, "-rootPath", qmldir, "-importPath", os.path.join(QT, "qml")],
                         capture_output=True, text=True, check=True).stdout
    qt_qml = os.path.realpath(os.path.join(QT, "qml"))
    modules = {}
    for entry in json.loads(out):
        path = entry.get("path")
        if entry.get("type") != "module" or not path:
            continue
        path = os.path.realpath(path)
        if path.startswith(qt_qml + os.sep):  # a Qt module, not one of the program's own
            modules[entry["name"]] = os.path.relpath(path, qt_qml)
    return modules


def copy(src, dst):
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    shutil.copy2(src, dst)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("exe")
    parser.add_argument("stage")
    parser.add_argument("--qmldir", action="append", default=[],
                        help="a folder of the program's QML sources (repeatable)")
    parser.add_argument("--no-assets", action="store_true")
    args = parser.parse_args()

    tool = objdump()
    exe = os.path.abspath(args.exe)
    stage = os.path.abspath(args.stage)
    shutil.rmtree(stage, ignore_errors=True)
    os.makedirs(stage)
    copy(exe, os.path.join(stage, os.path.basename(exe)))
    assets = os.path.join(os.path.dirname(exe), "assets")
    if not args.no_assets and os.path.isdir(assets):
        shutil.copytree(assets, os.path.join(stage, "assets"), ignore=shutil.ignore_patterns(".env"))

    # qt.conf: plugins and QML modules beside the executable (Qt's defaults for a Windows install).
    with open(os.path.join(stage, "qt.conf"), "w", encoding="utf-8") as conf:
        conf.write("[Paths]\nPrefix = .\nPlugins = .\nQmlImports = qml\n")

    dlls = index(runtime_dirs())
    todo = [os.path.join(stage, os.path.basename(exe))]
    seen, shipped, windows, missing = set(), set(), set(), []
    plugins_done = set()

    qml = {}
    for folder in args.qmldir:
        qml.update(qml_modules(os.path.abspath(folder)))
    for name, rel in sorted(qml.items()):
        src_dir = os.path.join(QT, "qml", rel)
        for entry in os.listdir(src_dir):
            src = os.path.join(src_dir, entry)
            if os.path.isfile(src):
                dst = os.path.join(stage, "qml", rel, entry)
                copy(src, dst)
                if entry.lower().endswith(".dll"):
                    todo.append(dst)

    while todo:
        binary = todo.pop()
        for dll in imports(binary, tool):
            key = dll.lower()
            if key in seen:
                continue
            seen.add(key)
            src = dlls.get(key)
            if src is None:
                windows.add(dll)  # kernel32, user32, api-ms-win-*: part of Windows
                continue
            dst = os.path.join(stage, os.path.basename(src))
            copy(src, dst)
            shipped.add(os.path.basename(src))
            todo.append(dst)
            for plugin in PLUGINS.get(key, []):
                if plugin in plugins_done:
                    continue
                plugins_done.add(plugin)
                psrc = os.path.join(QT, "plugins", plugin)
                if not os.path.isfile(psrc):
                    missing.append(f"plugin {plugin}")
                    continue
                pdst = os.path.join(stage, plugin)
                copy(psrc, pdst)
                todo.append(pdst)

    # A Windows DLL must not be one of ours under another case: check the names against MinGW's
    # import libraries, which list what Windows provides.
    implibs = {n.lower() for n in os.listdir(f"/usr/{TRIPLE}/lib")} if os.path.isdir(f"/usr/{TRIPLE}/lib") else set()
    for dll in sorted(windows):
        stem = dll.lower()[:-4]
        if dll.lower().startswith("api-ms-win-"):
            continue
        if f"lib{stem}.a" not in implibs and f"{stem}.lib" not in implibs:
            missing.append(f"DLL {dll}")

    print("DLLs beside the executable:", " ".join(sorted(shipped, key=str.lower)))
    print("plugins:", " ".join(sorted(plugins_done - {m.split(' ', 1)[1] for m in missing if m.startswith('plugin ')})))
    print("QML modules:", " ".join(sorted(qml)))
    print("from Windows:", " ".join(sorted(windows, key=str.lower)))
    if missing:
        print("MISSING:", "; ".join(missing))
        sys.exit(1)


if __name__ == "__main__":
    main()
