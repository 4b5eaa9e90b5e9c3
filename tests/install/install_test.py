#!/usr/bin/env python3
"""An install into a temporary prefix, checked the way the desktop uses it:
every file in place, the menu entry and the software-centre data valid, the
file type known by name and by content, the icons crisp, the thumbnailer
entry working, the manuals rendering cleanly and naming every option that
--help names, and the shell completion offering the same options.

  install_test.py BUILD_DIR SOURCE_DIR"""
import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngcheck import read_png  # noqa: E402

APP_ID = "io.github.varnick.Varnick"
ICON_SIDES = (32, 64, 128, 256)
EXPECTED_FILES = [
    "bin/varnick",
    "bin/varnick-cli",
    "share/applications/varnick.desktop",
    *["share/icons/hicolor/%dx%d/apps/varnick.png" % (s, s) for s in ICON_SIDES],
    "share/mime/packages/varnick.xml",
    "share/metainfo/%s.metainfo.xml" % APP_ID,
    "share/thumbnailers/varnick.thumbnailer",
    "share/man/man1/varnick.1.gz",
    "share/man/man1/varnick-cli.1.gz",
    "share/bash-completion/completions/varnick-cli",
    "share/doc/varnick/copyright",
    "share/doc/varnick/changelog.gz",
]

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)
    return condition


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=120, **kwargs)


def gxe_bytes():
    data = struct.pack("<I", 108) + b"MIME".ljust(8, b"\0") + b"Title".ljust(64, b"\0")
    data += b"Company".ljust(32, b"\0") + bytes(20) + struct.pack("<I", 1024)
    return data + bytes((i * 7) & 0xFF for i in range(1024)) + b"rest"


def desktop_keys(path, group):
    keys, current = {}, None
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if line.startswith("["):
            current = line.strip("[]")
        elif "=" in line and current == group:
            key, value = line.split("=", 1)
            keys[key] = value
    return keys


def check_mime(prefix, folder):
    """xdg-mime answers from the MIME data in XDG_DATA_HOME once
    update-mime-database has compiled it there."""
    data_home = os.path.join(prefix, "share")
    result = run(["update-mime-database", os.path.join(data_home, "mime")])
    check(result.returncode == 0, "update-mime-database: %s" % result.stderr)
    files = {}
    for name, data in [("game.bin", gxe_bytes()), ("x.gxe", gxe_bytes()),
                       ("other.bin", b"\x6d\x00\x00\x00" + gxe_bytes()[4:])]:
        files[name] = os.path.join(folder, name)
        with open(files[name], "wb") as f:
            f.write(data)
    env = {k: v for k, v in os.environ.items() if k not in ("XDG_CURRENT_DESKTOP", "DESKTOP_SESSION")}
    env["XDG_DATA_HOME"] = data_home
    # xdg-mime asks a different tool on each desktop: with none it uses
    # mimetype, on GNOME gio. Both read the compiled data.
    for desktop in ("", "GNOME"):
        e = dict(env)
        if desktop:
            e["XDG_CURRENT_DESKTOP"] = desktop
        for name in ("game.bin", "x.gxe"):
            result = run(["xdg-mime", "query", "filetype", files[name]], env=e)
            check(result.stdout.strip() == "application/x-gxe",
                  "xdg-mime (%s) on %s: %r %r" % (desktop or "no desktop", name, result.stdout, result.stderr))
        # A file of another tag is no GXE file, whatever it is named.
        result = run(["xdg-mime", "query", "filetype", files["other.bin"]], env=e)
        check(result.returncode == 0 and result.stdout.strip() not in ("", "application/x-gxe"),
              "xdg-mime (%s) on a file with another tag: %r" % (desktop or "no desktop", result.stdout))
    # Without the installed data game.bin is not known: the answer above
    # came from the installed rule.
    env["XDG_DATA_HOME"] = os.path.join(folder, "empty")
    result = run(["xdg-mime", "query", "filetype", files["game.bin"]], env=env)
    check(result.stdout.strip() != "application/x-gxe", "game.bin is a GXE file even without the installed rule")


def read_main_icon(source_dir):
    """The 32 x 32 main icon as rows of colours, read with its own colour table."""
    data = open(os.path.join(source_dir, "resources", "mainicon.bmp"), "rb").read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height = struct.unpack_from("<ii", data, 18)
    assert (width, height) == (32, 32) and offset == 1078
    table = [(data[54 + 4 * i + 2], data[54 + 4 * i + 1], data[54 + 4 * i]) for i in range(256)]
    return [[table[data[offset + (31 - y) * 32 + x]] for x in range(32)] for y in range(32)]


def check_icons(prefix, source_dir):
    icon = read_main_icon(source_dir)
    for side in ICON_SIDES:
        path = os.path.join(prefix, "share/icons/hicolor/%dx%d/apps/varnick.png" % (side, side))
        if not os.path.exists(path):
            continue
        width, height, rows = read_png(open(path, "rb").read())
        scale = side // 32
        check((width, height) == (side, side), "icon %d: %d x %d" % (side, width, height))
        check(all(rows[y][x] == icon[y // scale][x // scale] for y in range(height) for x in range(width)),
              "icon %d is not the main icon scaled by whole pixels" % side)


def check_thumbnailer(prefix, folder):
    path = os.path.join(prefix, "share/thumbnailers/varnick.thumbnailer")
    keys = desktop_keys(path, "Thumbnailer Entry")
    check(keys.get("Exec") == "varnick-cli thumbnail %i %o --size %s", "thumbnailer Exec: %r" % keys.get("Exec"))
    check(keys.get("MimeType") == "application/x-gxe;", "thumbnailer MimeType: %r" % keys.get("MimeType"))
    # Run the entry as a file manager does, finding the installed program on PATH.
    source = os.path.join(folder, "thumb.gxe")
    with open(source, "wb") as f:
        f.write(gxe_bytes())
    out = os.path.join(folder, "thumb.png")
    args = [{"%i": source, "%o": out, "%s": "256"}.get(a, a) for a in keys.get("Exec", "").split()]
    env = dict(os.environ, PATH=os.path.join(prefix, "bin") + os.pathsep + os.environ.get("PATH", ""))
    result = run(args, env=env)
    check(result.returncode == 0 and os.path.exists(out), "the thumbnailer entry failed: %s" % result.stderr)
    if os.path.exists(out):
        check(read_png(open(out, "rb").read())[:2] == (256, 256), "the thumbnail is not 256 x 256")


def help_of(cli, *command):
    result = run([cli, *command, "--help"])
    check(result.returncode == 0, "%s --help: exit %d" % (" ".join(command) or "varnick-cli", result.returncode))
    return result.stdout


def options_in(help_text):
    """Every option a --help lists: the short and the long spelling."""
    options = set()
    for line in help_text.splitlines():
        m = re.match(r"\s+((?:-[A-Za-z0-9],)?--[A-Za-z0-9][\w-]*)", line)
        if m:
            options.update(m.group(1).split(","))
    return options


def subcommands_in(help_text):
    names, inside = [], False
    for line in help_text.splitlines():
        if line.strip() == "Subcommands:":
            inside = True
        elif inside and line.strip():
            names.append(line.split()[0])
        elif inside:
            break
    return names


def render_manual(path):
    env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")
    result = run(["man", "--warnings", "-l", path], env=env)
    check(result.returncode == 0 and result.stderr == "",
          "man -l %s: exit %d, %s" % (os.path.basename(path), result.returncode, result.stderr.strip()))
    # Plain text: no overstriking, hyphens as typed.
    text = re.sub(".\b", "", result.stdout)
    return text.replace("\u2010", "-").replace("\u2212", "-")


def manual_sections(text):
    """The rendered manual split at its headings (column 0) and its
    subheadings (column 3)."""
    sections, name = {}, ""
    for line in text.splitlines():
        if re.match(r"^[A-Z][A-Z ]+$", line) or re.match(r"^ {3}\S", line):
            name = line.strip()
            sections[name] = ""
        else:
            sections[name] = sections.get(name, "") + line + "\n"
    return sections


def mentions(text, option):
    return re.search(r"(?<![\w-])" + re.escape(option) + r"(?![\w-])", text) is not None


def check_manuals(prefix):
    man1 = os.path.join(prefix, "share/man/man1")
    cli = os.path.join(prefix, "bin/varnick-cli")
    version = run([cli, "--version"]).stdout.split()[-1:]
    for page in ("varnick.1.gz", "varnick-cli.1.gz"):
        text = render_manual(os.path.join(man1, page))
        check(version and "Varnick %s" % version[0] in text, "%s does not name version %s" % (page, version))
    sections = manual_sections(render_manual(os.path.join(man1, "varnick-cli.1.gz")))
    top = help_of(cli)
    for option in sorted(options_in(top)):
        check(mentions(sections.get("OPTIONS", ""), option), "varnick-cli.1 OPTIONS lacks %s" % option)
    commands = subcommands_in(top)
    check(len(commands) > 0, "varnick-cli --help lists no commands")
    for command in commands:
        check(command in sections, "varnick-cli.1 has no section for %s" % command)
        for option in sorted(options_in(help_of(cli, command))):
            check(mentions(sections.get(command, ""), option),
                  "varnick-cli.1 section %s lacks %s" % (command, option))
    return cli, commands


def completions(prefix, words):
    """What bash-completion offers after words (the last one being completed)."""
    script = """
source /usr/share/bash-completion/bash_completion
source "$1"
shift
COMP_WORDS=("$@")
COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
COMP_LINE="${COMP_WORDS[*]}"
COMP_POINT=${#COMP_LINE}
_varnick_cli varnick-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
printf '%s\\n' "${COMPREPLY[@]}"
"""
    completion = os.path.join(prefix, "share/bash-completion/completions/varnick-cli")
    result = run(["bash", "-c", script, "bash", completion, *words])
    check(result.returncode == 0, "completion of %s: %s" % (words, result.stderr))
    return set(result.stdout.split())


def check_completion(prefix, cli, commands):
    offered = completions(prefix, ["varnick-cli", ""])
    check(set(commands) <= offered, "completion offers %s, not every command of %s" % (offered, commands))
    for command in commands:
        wanted = {o for o in options_in(help_of(cli, command)) if o.startswith("--")}
        got = completions(prefix, ["varnick-cli", command, "--"])
        check(got == wanted, "completion of %s options: %s, --help lists %s" % (command, sorted(got), sorted(wanted)))


def main():
    build_dir, source_dir = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as folder:
        prefix = os.path.join(folder, "prefix")
        result = run(["cmake", "--install", build_dir, "--prefix", prefix])
        if not check(result.returncode == 0, "cmake --install: %s" % result.stderr):
            return 1
        for name in EXPECTED_FILES:
            check(os.path.isfile(os.path.join(prefix, name)), "not installed: %s" % name)
        for name in ("bin/varnick", "bin/varnick-cli"):
            check(os.access(os.path.join(prefix, name), os.X_OK), "not executable: %s" % name)

        desktop = os.path.join(prefix, "share/applications/varnick.desktop")
        result = run(["desktop-file-validate", desktop])
        check(result.returncode == 0 and not result.stdout.strip(), "desktop-file-validate: %s" % result.stdout)
        keys = desktop_keys(desktop, "Desktop Entry")
        # The program loads nothing from its command line, so the entry must
        # not offer to open files: no field code, no MIME types.
        check("MimeType" not in keys, "the menu entry claims to open files: %r" % keys.get("MimeType"))
        check(keys.get("Exec") == "varnick", "the menu entry's Exec is %r, not plain varnick" % keys.get("Exec"))
        check(keys.get("Icon") == "varnick", "the menu entry's icon is %r" % keys.get("Icon"))

        metainfo = os.path.join(prefix, "share/metainfo/%s.metainfo.xml" % APP_ID)
        result = run(["appstreamcli", "validate", "--no-net", metainfo])
        check(result.returncode == 0, "appstreamcli validate: %s" % result.stdout)
        with open(metainfo, encoding="utf-8") as f:
            check("<mediatype>" not in f.read(), "the AppStream data offers the program for a file type")

        check_mime(prefix, folder)
        check_icons(prefix, source_dir)
        check_thumbnailer(prefix, folder)
        cli, commands = check_manuals(prefix)
        check_completion(prefix, cli, commands)
        with gzip.open(os.path.join(prefix, "share/doc/varnick/changelog.gz"), "rt") as f:
            check(f.readline().startswith("varnick ("), "the changelog does not begin with the package")
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
