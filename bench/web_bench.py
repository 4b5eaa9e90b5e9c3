#!/usr/bin/env python3
"""Times the page in headless Chromium, each case against its anchor in one
run, alternating, and reports the medians and their ratio:

  start:  from navigation to the window ready for input (on the page, and the
          Load button focusable), against a bare HTML page with the same
          controls and no WebAssembly;
  load:   Load of a 1 GiB GXE file against a 3 KiB one (two frames each), from the click on Load to
          the status line (the open picker answered with a file of the
          origin-private file system);
  frame:  a frame read (the slider moved one step with the keyboard) of the
          same two files, from the arrow key to the new frame on view;
  save:   Save of the 108-byte header into each of the two files, from the
          Yes to "Save Header To Existing File?" to the status line: the
          browser's writable stream copies the whole file and puts the copy
          in its place, so this grows with the file; and the disk space the
          1 GiB file takes before and after (the copy of a sparse file is
          written out in full).

Usage: bench/web_bench.py [build-web/site] [runs]   (default 15 runs)
Run by hand; the 1 GiB file is sparse, in the browser's private storage of a
throw-away profile.
"""
import functools
import http.server
import os
import statistics
import sys
import tempfile
import threading
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

BARE = """<!doctype html><html lang="en"><head><meta charset="utf-8"><title>Varnick</title>
<style>body{margin:0;background:#3a6ea5} .w{position:absolute;left:190px;top:110px;width:523px;height:240px;
background:#d4d0c8;font:11px sans-serif} .w *{position:absolute}</style></head><body>
<div class="w varnick-window"><div>Varnick V1.3</div>
<fieldset style="left:16px;top:28px;width:489px;height:137px"><legend>No GXE File Loaded.</legend></fieldset>
<label style="left:32px;top:60px" for="i">ID:</label><input id="i" type="text" style="left:88px;top:56px;width:57px">
<label style="left:160px;top:60px" for="c">Company Name:</label>
<input id="c" type="text" style="left:280px;top:56px;width:201px">
<label style="left:32px;top:92px" for="t">Title:</label><input id="t" type="text" style="left:88px;top:88px;width:393px">
<canvas width="32" height="32" style="left:88px;top:120px"></canvas>
<input type="range" style="left:120px;top:120px;width:161px">
<label style="left:380px;top:124px"><input type="checkbox">Animate Icon</label>
<button style="left:16px;top:184px">Load</button><button style="left:80px;top:184px">Save</button>
<button style="left:144px;top:184px">Save As</button><button style="left:216px;top:184px">Save BMP</button>
<button style="left:304px;top:184px">Exit</button></div></body></html>"""

# Set on every new document: the moment the window is on the page with its
# Load button there to take the focus.
READY = """
(function watch() {
  const window_ = document.querySelector('.varnick-window');
  const load = Array.from(document.querySelectorAll('button')).find(b => b.textContent.trim() === 'Load');
  if (window_ && window_.style.display !== 'none' && window_.offsetWidth > 0 && load) {
    window.varnickReady = performance.now();
  } else {
    requestAnimationFrame(watch);
  }
})();
"""


def median_ms(values):
    return statistics.median(values)


def allocated_large_files(profile):
    """The bytes on the disk of each file of 1 GiB or more in the private
    storage of the browser's profile."""
    sizes = []
    for root, _, files in os.walk(os.path.join(profile, 'Default', 'File System')):
        for name in files:
            status = os.stat(os.path.join(root, name))
            if status.st_size >= 1 << 30:
                sizes.append(status.st_blocks * 512)
    return sizes


def main():
    site = Path(sys.argv[1] if len(sys.argv) > 1 else 'build-web/site').resolve()
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    with tempfile.TemporaryDirectory() as folder, tempfile.TemporaryDirectory() as profile:
        (Path(folder) / 'bare.html').write_text(BARE)
        for path in site.iterdir():
            (Path(folder) / path.name).symlink_to(path)

        class Quiet(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *unused):
                pass

        server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Quiet, directory=folder))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        base = 'http://127.0.0.1:%d/' % server.server_port
        options = webdriver.ChromeOptions()
        options.binary_location = '/usr/bin/chromium'
        for argument in ['--headless=new', '--no-sandbox', '--disable-gpu', '--window-size=900,600',
                         '--user-data-dir=' + profile]:
            options.add_argument(argument)
        browser = webdriver.Chrome(options=options, service=Service('/usr/bin/chromedriver'))
        browser.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': READY})
        browser.set_script_timeout(600)

        def start(page):
            browser.get(base + page)
            return browser.execute_async_script(
                'const done = arguments[0];'
                '(function wait() { if (window.varnickReady) done(window.varnickReady); else setTimeout(wait, 5); })();')

        times = {'page': [], 'bare': []}
        for _ in range(runs):
            for page, key in [('index.html', 'page'), ('bare.html', 'bare')]:
                times[key].append(start(page))
        page_ms, bare_ms = median_ms(times['page']), median_ms(times['bare'])

        # Load and a frame read of a 1 GiB file and of a 3 KiB one.
        browser.get(base + 'index.html')
        browser.execute_async_script('const done = arguments[0];'
                                     '(function wait() { if (window.varnickReady) done(); else setTimeout(wait, 5); })();')
        browser.execute_async_script("""
          const done = arguments[0];
          (async () => {
            const root = await navigator.storage.getDirectory();
            for (const [name, size] of [['big.gxe', 1 << 30], ['small.gxe', 1156 + 2048]]) {
              const handle = await root.getFileHandle(name, {create: true});
              const stream = await handle.createWritable();
              const header = new Uint8Array(1156);
              new DataView(header.buffer).setUint32(0, 108, true);
              new DataView(header.buffer).setUint32(128, 2 * 1024, true);
              await stream.write(header);
              await stream.write(new Uint8Array(1024).fill(0x55));  // frame 1, unlike frame 0
              await stream.truncate(size);
              await stream.close();
            }
            window.varnickHandles = {big: await root.getFileHandle('big.gxe'), small: await root.getFileHandle('small.gxe')};
            done();
          })();""")
        measure = """
          const [which, done] = arguments;
          window.showOpenFilePicker = async () => [window.varnickHandles[which]];
          const status = () => document.querySelector('.varnick-group .varnick-caption').textContent;
          const slider = document.querySelector('.varnick-window input[type=range]');
          const load = Array.from(document.querySelectorAll('button')).find(b => b.textContent.trim() === 'Load');
          const before = status();
          const t0 = performance.now();
          load.click();
          (function waitLoad() {
            if (status() === before || !status().startsWith('Current File (Load)')) return setTimeout(waitLoad, 0);
            const loaded = performance.now() - t0;
            slider.focus();
            const canvas = document.querySelector('.varnick-client canvas');
            const frame0 = canvas.toDataURL();
            const t1 = performance.now();
            slider.dispatchEvent(new KeyboardEvent('keydown', {key: 'ArrowRight', bubbles: true, cancelable: true}));
            (function waitFrame() {
              if (canvas.toDataURL() === frame0) return setTimeout(waitFrame, 0);
              done([loaded, performance.now() - t1]);
            })();
          })();"""
        # Each load ends with a status naming the file; two names alternate
        # so that each load changes it.
        loads = {'big': [], 'small': []}
        frames = {'big': [], 'small': []}
        for _ in range(runs):
            for which in ['big', 'small']:
                browser.execute_script('document.querySelector(".varnick-group .varnick-caption").textContent = "";')
                loaded, frame = browser.execute_async_script(measure, which)
                loads[which].append(loaded)
                frames[which].append(frame)
        # Save into each file: loaded, chosen in the page's chooser (the
        # loaded file is its first choice), then Yes to the question.
        save = """
          const [which, done] = arguments;
          window.showOpenFilePicker = async () => [window.varnickHandles[which]];
          const status = () => document.querySelector('.varnick-group .varnick-caption').textContent;
          const button = label => Array.from(document.querySelectorAll('button')).find(b => b.textContent.trim() === label);
          const box = () => document.querySelector('dialog.varnick-box[open]');
          const until = (test, then) => (function wait() { test() ? then() : setTimeout(wait, 0); })();
          document.querySelector('.varnick-group .varnick-caption').textContent = '';
          button('Load').click();
          until(() => status().startsWith('Current File (Load)'), () => {
            button('Save').click();
            until(() => box() && box().querySelector('button[value="0"]'), () => {
              box().querySelector('button[value="0"]').click();
              until(() => box() && box().querySelector('button[value=yes]'), () => {
                const t0 = performance.now();
                box().querySelector('button[value=yes]').click();
                until(() => status().startsWith('Current File (Save)'), () => done(performance.now() - t0));
              });
            });
          });"""
        saves = {'big': [], 'small': []}
        before = allocated_large_files(profile)
        for _ in range(3):  # each Save of the large file writes 1 GiB to the disk
            for which in ['big', 'small']:
                saves[which].append(browser.execute_async_script(save, which))
        after = allocated_large_files(profile)
        browser.quit()
        server.shutdown()

    print('start (navigation to window ready): page %.0f ms, bare page %.0f ms, ratio %.2f' %
          (page_ms, bare_ms, page_ms / bare_ms))
    for name, values in [('load', loads), ('frame read', frames), ('save in place', saves)]:
        big, small = median_ms(values['big']), median_ms(values['small'])
        print('%s: 1 GiB file %.1f ms, 3 KiB file %.1f ms, ratio %.2f' % (name, big, small, big / small))
    print('1 GiB file on the disk: %s before Save, %s after' %
          ('+'.join('%d KiB' % (size >> 10) for size in before), '+'.join('%d KiB' % (size >> 10) for size in after)))
    sizes = []
    import gzip
    for path in sorted(site.iterdir()):
        data = path.read_bytes()
        sizes.append('%s %d bytes (gzip -9: %d)' % (path.name, len(data), len(gzip.compress(data, 9))))
    print('page files: ' + '; '.join(sizes))


if __name__ == '__main__':
    main()
