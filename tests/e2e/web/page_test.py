#!/usr/bin/env python3
"""The page in headless Chromium, used as a person uses it: keys and clicks
through the browser (chromedriver), files in and out.

A browser's file pickers cannot be driven by a test, so where the page has
the File System Access API the test hands it handles of the origin-private
file system in place of the pickers' answers; everything after the picker is
the page's own code. Without the API (as in Firefox and Safari), files come
in through the page's file input and go out as downloads.

    page_test.py SITE FIXTURES_PY ONE_FILE_PAGE

SITE is build-web/site; FIXTURES_PY is tests/e2e/fixtures.py, which builds the
GXE file and the bytes the program must write, independently of its code;
ONE_FILE_PAGE is build-web/varnick-web.html, the page as one file, which is
opened from the disk.
"""
import base64
import functools
import http.server
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

from selenium import webdriver
from selenium.common.exceptions import NoAlertPresentException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

DEADLINE = 30  # seconds for anything the page does

LEVELS = [0, 51, 84, 102, 127, 168, 204, 255]
BLUE = [0, 84, 168, 255]


def fail(message):
    print('page test: ' + message, flush=True)
    sys.exit(1)


def wait_until(what, condition):
    deadline = time.monotonic() + DEADLINE
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            fail('waited in vain: ' + what)
        time.sleep(0.05)


class Page:
    def __init__(self, site, downloads, with_pickers, url=None, first_script=None):
        class Quiet(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *unused):
                pass

        self.server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Quiet, directory=site))
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        options = webdriver.ChromeOptions()
        options.binary_location = '/usr/bin/chromium'
        for argument in ['--headless=new', '--no-sandbox', '--disable-gpu', '--window-size=900,600', '--lang=en-US']:
            options.add_argument(argument)
        self.browser = webdriver.Chrome(options=options, service=Service('/usr/bin/chromedriver'))
        self.browser.execute_cdp_cmd('Browser.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': downloads})
        if first_script:
            self.browser.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': first_script})
        self.browser.get(url or 'http://127.0.0.1:%d/index.html' % self.server.server_port)
        wait_until('the window', lambda: self.browser.execute_script(
            'const w = document.querySelector(".varnick-window"); return w && w.style.display !== "none";'))
        if not with_pickers:
            # A headless browser shows no file chooser: intercepted, the
            # page's file input waits for the files the test gives it.
            self.browser.execute_cdp_cmd('Page.setInterceptFileChooserDialog', {'enabled': True})
            self.browser.execute_script('delete window.showOpenFilePicker; delete window.showSaveFilePicker;'
                                        'delete Window.prototype.showOpenFilePicker;'
                                        'delete Window.prototype.showSaveFilePicker;')

    def close(self):
        self.browser.quit()
        self.server.shutdown()

    def keys(self, *keys):
        chain = ActionChains(self.browser)
        for key in keys[:-1]:
            chain.key_down(key)
        chain.send_keys(keys[-1])
        for key in reversed(keys[:-1]):
            chain.key_up(key)
        chain.perform()

    def retitle(self, title):
        """Clicks into the title box, selects its text and types `title` over it."""
        box = self.browser.find_elements(By.CSS_SELECTOR, '.varnick-window input[type=text]')[1]
        box.click()
        self.keys(Keys.CONTROL, 'a')
        box.send_keys(title)

    def click_button(self, label):
        self.browser.find_element(By.XPATH, '//button[normalize-space()="%s"]' % label).click()

    def status(self):
        return self.browser.execute_script(
            'const c = document.querySelector(".varnick-group .varnick-caption"); return c ? c.textContent : null;')

    def wait_status(self, expected):
        wait_until('the status "%s" (it shows "%s")' % (expected, self.status()), lambda: self.status() == expected)

    def boxes(self):
        return self.browser.execute_script(
            'return Array.from(document.querySelectorAll(".varnick-window input[type=text]")).map(e => e.value);')

    def private_file(self, name, data):
        """A file of the origin-private file system with these bytes."""
        self.browser.execute_async_script('''
          const [name, text, done] = arguments;
          const bytes = Uint8Array.from(atob(text), c => c.charCodeAt(0));
          (async () => {
            const root = await navigator.storage.getDirectory();
            const handle = await root.getFileHandle(name, {create: true});
            const stream = await handle.createWritable(); await stream.write(bytes); await stream.close();
            done();
          })();''', name, base64.b64encode(data).decode())

    def private_bytes(self, name):
        text = self.browser.execute_async_script('''
          const [name, done] = arguments;
          (async () => {
            const root = await navigator.storage.getDirectory();
            const file = await (await root.getFileHandle(name)).getFile();
            const bytes = new Uint8Array(await file.arrayBuffer());
            let text = ''; for (const b of bytes) text += String.fromCharCode(b);
            done(btoa(text));
          })();''', name)
        return base64.b64decode(text)

    def answer_pickers(self, open_name=None, save_name=None):
        """The pickers' next answers: handles of the origin-private file system."""
        self.browser.execute_script('''
          const [openName, saveName] = arguments;
          window.showOpenFilePicker = async () => {
            const root = await navigator.storage.getDirectory();
            return [await root.getFileHandle(openName)];
          };
          window.showSaveFilePicker = async () => {
            const root = await navigator.storage.getDirectory();
            return await root.getFileHandle(saveName, {create: true});
          };''', open_name, save_name)

    def alert(self):
        def present():
            try:
                return self.browser.switch_to.alert
            except NoAlertPresentException:
                return None
        return wait_until('a box of the browser', present)

    def box_text(self):
        return self.browser.execute_script(
            'const b = document.querySelector("dialog.varnick-box[open] .varnick-text"); return b && b.textContent;')

    def icon_pixels(self):
        return self.browser.execute_script('''
          const canvas = document.querySelector(".varnick-client canvas");
          return Array.from(canvas.getContext("2d").getImageData(0, 0, 32, 32).data);''')


def expected_pixels(gxe, frame):
    f = gxe[132 + 1024 * frame:132 + 1024 * (frame + 1)]
    pixels = []
    for y in range(32):
        for x in range(32):
            i = f[x * 32 + (31 - y)]
            pixels += [LEVELS[i >> 5], LEVELS[(i >> 2) & 7], BLUE[i & 3], 255]
    return pixels


def check(condition, message):
    if not condition:
        fail(message)


def with_the_file_system_access_api(site, work, fixtures):
    page = Page(site, str(work / 'downloads'), True)
    try:
        game = (work / 'game.gxe').read_bytes()
        page.private_file('game.gxe', game)
        page.answer_pickers(open_name='game.gxe', save_name='copy.gxe')

        about = page.browser.find_element(By.ID, 'varnick-about').text
        check('never leave this computer' in about and 'can write into a file you choose in place' in about,
              'the line under the window says "%s"' % about)

        # Refused: a file that is not a GXE file, and one shorter than the header.
        page.private_file('other.txt', b'not a GXE file at all' * 100)
        page.private_file('short.gxe', game[:1000])
        for name, status in [('other.txt', 'Incorrect File Type (Load): /picked/1/other.txt'),
                             ('short.gxe', 'File Too Short (Load): /picked/2/short.gxe')]:
            page.answer_pickers(open_name=name, save_name='unused.gxe')
            page.keys(Keys.ALT, 'l')
            page.wait_status(status)
            check(page.boxes() == ['', '', ''], 'a refused file filled the boxes: %s' % page.boxes())

        page.answer_pickers(open_name='game.gxe', save_name='copy.gxe')
        page.keys(Keys.ALT, 'l')
        page.wait_status('Current File (Load): /picked/3/game.gxe')
        check(page.boxes() == ['E2E-ID', 'Old Title', 'Old Company'], 'the boxes show %s' % page.boxes())
        check(page.icon_pixels() == expected_pixels(game, 0), 'the icon view does not show frame 0')
        slider = page.browser.execute_script(
            'const s = document.querySelector(".varnick-window input[type=range]");'
            'return [s.min, s.max, s.value, s.style.display];')
        check(slider == ['0', '2', '0', ''], 'the slider is %s' % slider)

        page.retitle('New Title')

        # Save As: a new file through the save picker.
        page.keys(Keys.ALT, 'a')
        wait_until('the choice of where to save', page.box_text)
        page.click_button('New File...')
        page.wait_status('Current File (Save As): /picked/4/copy.gxe')
        check(page.private_bytes('copy.gxe') == (work / 'expected.gxe').read_bytes(),
              'Save As wrote other bytes than the loaded file with the new title')
        check(page.private_bytes('game.gxe') == game, 'Save As changed the loaded file')

        # Save BMP of frame 0.
        page.answer_pickers(open_name='game.gxe', save_name='icon.bmp')
        page.keys(Keys.ALT, 'b')
        wait_until('the choice of where to save', page.box_text)
        page.click_button('New File...')
        page.wait_status('Current File (Save BMP): /picked/5/icon.bmp')
        check(page.private_bytes('icon.bmp') == (work / 'expected.bmp').read_bytes(),
              'Save BMP wrote other bytes than frame 0 as a bitmap')

        # Save in place into the loaded file, offered first; answering No saves nothing.
        for answer, status in [(Keys.ESCAPE, 'Header Not Saved To File! (Save)'),
                               (Keys.ENTER, 'Current File (Save): /picked/3/game.gxe')]:
            page.keys(Keys.ALT, 's')
            wait_until('the choice of where to save', page.box_text)
            page.click_button('game.gxe')
            wait_until('the question', lambda: page.box_text() == 'Save Header To Existing File?')
            page.keys(answer)
            page.wait_status(status)
            if answer == Keys.ESCAPE:
                check(page.private_bytes('game.gxe') == game, 'answering No changed the file')
        check(page.private_bytes('game.gxe') == (work / 'expected.gxe').read_bytes(),
              'Save wrote other bytes than the loaded file with the new title')

        # Exit ends the program: its window goes, and the page says so.
        page.keys(Keys.ALT, 'e')
        wait_until('the page to say the program ended', lambda: page.browser.execute_script(
            'const p = document.querySelector(".varnick-ended"); return p && p.textContent;') ==
            'Varnick has ended. Reload the page to start it again.')
        check(page.browser.execute_script('return document.querySelectorAll(".varnick-window").length') == 0,
              'the window is still there after Exit')
    finally:
        page.close()


def without_it(site, work):
    downloads = work / 'downloads'
    page = Page(site, str(downloads), False)
    try:
        page.keys(Keys.ALT, 'l')
        chooser = wait_until('the file input', lambda: page.browser.execute_script(
            'return document.querySelector("input[type=file]");'))
        chooser.send_keys(str(work / 'game.gxe'))
        page.wait_status('Current File (Load): /picked/1/game.gxe')

        page.retitle('New Title')

        page.keys(Keys.ALT, 'a')
        wait_until('the choice of where to save', page.box_text)
        page.click_button('New File...')
        prompt = page.alert()
        prompt.send_keys('copy.gxe')
        prompt.accept()
        page.wait_status('Current File (Save As): /picked/2/copy.gxe')
        copy = wait_until('the download of copy.gxe', lambda: (downloads / 'copy.gxe').exists() and
                          (downloads / 'copy.gxe').read_bytes())
        check(copy == (work / 'expected.gxe').read_bytes(), 'the downloaded copy has other bytes')

        # Save cannot write in place here: it says so, and offers the download.
        page.keys(Keys.ALT, 's')
        wait_until('the choice of where to save', page.box_text)
        page.click_button('game.gxe')
        wait_until('the question', lambda: page.box_text() == 'Save Header To Existing File?')
        page.keys(Keys.ENTER)
        offer = page.alert()
        check('cannot write into "game.gxe" in place' in offer.text, 'the browser\'s box says "%s"' % offer.text)
        offer.accept()
        page.wait_status('Current File (Save): /picked/1/game.gxe')
        saved = wait_until('the download of game.gxe', lambda: (downloads / 'game.gxe').exists() and
                           (downloads / 'game.gxe').read_bytes())
        check(saved == (work / 'expected.gxe').read_bytes(), 'the downloaded saved file has other bytes')
        check((work / 'game.gxe').read_bytes() == (work / 'game.orig').read_bytes(), 'the picked file changed')
    finally:
        page.close()


def from_the_disk(page_file, work):
    page = Page(str(work), str(work / 'downloads'), False, url=Path(page_file).resolve().as_uri())
    try:
        check(page.browser.title == 'Varnick', 'the page\'s title is "%s"' % page.browser.title)
        icon = page.browser.execute_script('return document.querySelector("link[rel=icon]").href;')
        check(icon.startswith('data:image/png'), 'the page\'s icon is %s' % icon[:40])
        loaded = page.browser.execute_script(
            'return performance.getEntriesByType("resource").map(e => e.name);')
        check(loaded == [], 'the page loaded %s' % loaded)
        page.keys(Keys.ALT, 'l')
        chooser = wait_until('the file input', lambda: page.browser.execute_script(
            'return document.querySelector("input[type=file]");'))
        chooser.send_keys(str(work / 'game.gxe'))
        page.wait_status('Current File (Load): /picked/1/game.gxe')
        check(page.boxes() == ['E2E-ID', 'Old Title', 'Old Company'], 'the boxes show %s' % page.boxes())

        # A file dragged from the disk and dropped onto the window loads as Load does.
        box = page.browser.execute_script(
            'const r = document.querySelector(".varnick-window").getBoundingClientRect();'
            'return [r.left + r.width / 2, r.top + r.height / 2];')
        data = {'items': [], 'files': [str(work / 'expected.gxe')], 'dragOperationsMask': 1}
        for kind in ['dragEnter', 'dragOver', 'drop']:
            page.browser.execute_cdp_cmd('Input.dispatchDragEvent',
                                         {'type': kind, 'x': box[0], 'y': box[1], 'data': data})
        page.wait_status('Current File (Load): /picked/2/expected.gxe')
        check(page.boxes() == ['E2E-ID', 'New Title', 'Old Company'], 'the dropped file shows %s' % page.boxes())
    finally:
        page.close()


# Counts the page's periodic timers that are running.
COUNT_TIMERS = """
  window.runningTimers = new Set();
  const setInterval_ = window.setInterval, clearInterval_ = window.clearInterval;
  window.setInterval = function() { const id = setInterval_.apply(window, arguments); runningTimers.add(id); return id; };
  window.clearInterval = function(id) { runningTimers.delete(id); return clearInterval_.call(window, id); };
"""


def accessible_and_animated(site, work):
    page = Page(site, str(work / 'downloads'), True, first_script=COUNT_TIMERS)
    running = lambda: page.browser.execute_script('return window.runningTimers.size;')
    try:
        game = (work / 'game.gxe').read_bytes()
        page.private_file('game.gxe', game)
        page.answer_pickers(open_name='game.gxe', save_name='unused.gxe')
        page.keys(Keys.ALT, 'l')
        page.wait_status('Current File (Load): /picked/1/game.gxe')
        # Idle, the page runs nothing: no timer goes.
        check(running() == 0, 'an idle page runs %d timers' % running())

        # Every control has its name in Chromium's accessibility tree.
        nodes = page.browser.execute_cdp_cmd('Accessibility.getFullAXTree', {})['nodes']
        named = {}
        for node in nodes:
            role = node.get('role', {}).get('value')
            name = node.get('name', {}).get('value', '')
            if not node.get('ignored') and role in ('textbox', 'button', 'checkbox', 'slider', 'menuitem'):
                named.setdefault(role, []).append(name)
        check(sorted(named.get('textbox', [])) == ['Company Name:', 'ID:', 'Title:'],
              'the boxes are named %s' % named.get('textbox'))
        check(sorted(named.get('button', [])) == ['Exit', 'Load', 'Save', 'Save As', 'Save BMP'],
              'the buttons are named %s' % named.get('button'))
        check(named.get('checkbox') == ['Animate Icon'], 'the check box is named %s' % named.get('checkbox'))
        check(named.get('menuitem') == ['Help'], 'the menu is named %s' % named.get('menuitem'))
        # The window names no label for the slider, on any system; it is there as a slider.
        check(len(named.get('slider', [])) == 1, 'sliders: %s' % named.get('slider'))

        # A box is an alert dialog that keeps the focus while open and gives it back.
        page.browser.find_elements(By.CSS_SELECTOR, '.varnick-window input[type=text]')[1].click()
        page.browser.find_element(By.XPATH, '//button[normalize-space()="Help"]').click()
        page.browser.find_element(By.XPATH, '//button[normalize-space()="About..."]').click()
        wait_until('the About box', page.box_text)
        roles = [(n.get('role', {}).get('value'), n.get('name', {}).get('value'))
                 for n in page.browser.execute_cdp_cmd('Accessibility.getFullAXTree', {})['nodes']
                 if not n.get('ignored')]
        check(('alertdialog', 'Information') in roles, 'no alert dialog named Information in %s' % roles[:20])
        for _ in range(3):
            page.keys(Keys.TAB)
            check(page.browser.execute_script(
                'return document.querySelector("dialog[open]").contains(document.activeElement);'),
                'Tab left the open box')
        page.keys(Keys.ENTER)
        wait_until('the box to close', lambda: not page.box_text())
        check(page.browser.execute_script('return document.activeElement.value') == 'Old Title',
              'the focus did not go back to where it was')

        # The animation steps one frame every 900 ms or more and wraps.
        page.browser.execute_script(
            'window.framesSeen = [];'
            'const slider = document.querySelector(".varnick-window input[type=range]");'
            '(function watch() {'
            '  const last = window.framesSeen[window.framesSeen.length - 1];'
            '  if (!last || last.value !== slider.value) window.framesSeen.push({value: slider.value, at: performance.now()});'
            '  requestAnimationFrame(watch);'
            '})();')
        page.browser.find_element(By.XPATH, '//label[contains(., "Animate Icon")]').click()

        def wrapped():
            frames = page.browser.execute_script('return window.framesSeen;')
            return frames if [f['value'] for f in frames][:4] == ['0', '1', '2', '0'] else None
        seen = wait_until('the animation to wrap', wrapped)
        steps = [later['at'] - earlier['at'] for earlier, later in zip(seen, seen[1:4])]
        check(all(step >= 850 for step in steps), 'frames followed each other after %s ms' % steps)
        check(page.icon_pixels() in [expected_pixels(game, n) for n in range(3)], 'the icon shows no frame')
        check(running() == 1, 'the animation runs %d timers' % running())
        page.browser.find_element(By.XPATH, '//label[contains(., "Animate Icon")]').click()
        wait_until('the animation to stop its timer', lambda: running() == 0)
    finally:
        page.close()


def main():
    site, fixtures, page_file = sys.argv[1], sys.argv[2], sys.argv[3]
    with tempfile.TemporaryDirectory() as folder:
        work = Path(folder)
        (work / 'downloads').mkdir()
        subprocess.run([sys.executable, fixtures, 'gxe', str(work / 'game.gxe'), '3'], check=True)
        (work / 'game.orig').write_bytes((work / 'game.gxe').read_bytes())
        subprocess.run([sys.executable, fixtures, 'retitle', str(work / 'game.gxe'), 'New Title',
                        str(work / 'expected.gxe')], check=True)
        subprocess.run([sys.executable, fixtures, 'bmp', str(work / 'game.gxe'), '0', str(work / 'expected.bmp')],
                       check=True)
        with_the_file_system_access_api(site, work, fixtures)
        print('page test: with the File System Access API: passed', flush=True)
        without_it(site, work)
        print('page test: without it: passed', flush=True)
        accessible_and_animated(site, work)
        print('page test: accessible, animated: passed', flush=True)
        from_the_disk(page_file, work)
        print('page test: the page as one file, from the disk: passed', flush=True)


if __name__ == '__main__':
    main()
