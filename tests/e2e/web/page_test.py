#!/usr/bin/env python3
"""The page in headless Chromium and headless Firefox, used as a person uses
it: keys and clicks through the browser (chromedriver for Chromium, Firefox's
own Marionette protocol through tests/support/marionette.py), files in and
out.

A browser's file pickers cannot be driven by a test, so where the page has
the File System Access API (Chromium) the test hands it handles of the
origin-private file system in place of the pickers' answers; everything
after the picker is the page's own code. Without the API (Firefox, and
Chromium with the API taken away), files come in through the page's file
input and go out as downloads.

    page_test.py SITE FIXTURES_PY ONE_FILE_PAGE

SITE is build-web/site; FIXTURES_PY is tests/e2e/fixtures.py, which builds the
GXE file and the bytes the program must write, independently of its code;
ONE_FILE_PAGE is build-web/varnick-web.html, the page as one file, which is
opened from the disk. VARNICK_PAGE_TEST=WORDS runs only the parts whose name
has those words; VARNICK_SCREENSHOTS=FOLDER keeps pictures of the page there.
"""
import base64
import functools
import http.server
import os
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

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / 'support'))
from marionette import Firefox  # noqa: E402

DEADLINE = 30  # seconds for anything the page does

LEVELS = [0, 51, 84, 102, 127, 168, 204, 255]
BLUE = [0, 84, 168, 255]

# The texts of the three boxes at their longest, as a person types them.
LONGEST = ['VNK00001', 'The Chronicles of Varnick: The Lost Crown of the Northern Realm 2', 'Varnick Interactive Software Ltd']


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


class Chromium:
    """Headless Chromium through chromedriver, with the calls of marionette.Firefox."""
    KEYS = {'alt': Keys.ALT, 'control': Keys.CONTROL, 'shift': Keys.SHIFT, 'enter': Keys.ENTER,
            'escape': Keys.ESCAPE, 'tab': Keys.TAB, 'f10': Keys.F10, 'space': Keys.SPACE}

    def __init__(self, downloads, first_script=None, wait_for_load=True):
        options = webdriver.ChromeOptions()
        options.binary_location = '/usr/bin/chromium'
        if not wait_for_load:
            options.page_load_strategy = 'none'
        for argument in ['--headless=new', '--no-sandbox', '--disable-gpu', '--window-size=900,600', '--lang=en-US']:
            options.add_argument(argument)
        self.driver = webdriver.Chrome(options=options, service=Service('/usr/bin/chromedriver'))
        self.cdp('Browser.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': downloads})
        if first_script:
            self.cdp('Page.addScriptToEvaluateOnNewDocument', {'source': first_script})

    def cdp(self, command, parameters):
        return self.driver.execute_cdp_cmd(command, parameters)

    def navigate(self, url):
        self.driver.get(url)

    def script(self, body, *arguments):
        return self.driver.execute_script(body, *arguments)

    def async_script(self, body, *arguments):
        return self.driver.execute_async_script(body, *arguments)

    def find(self, using, value):
        return self.driver.find_element(By.XPATH if using == 'xpath' else By.CSS_SELECTOR, value)

    def click(self, element):
        element.click()

    def send_keys(self, element, text):
        element.send_keys(text)

    def keys(self, *names):
        keys = [self.KEYS.get(name, name) for name in names]
        chain = ActionChains(self.driver)
        for key in keys[:-1]:
            chain.key_down(key)
        if len(keys) == 1 and keys[0] == Keys.ALT:
            chain.key_down(Keys.ALT).key_up(Keys.ALT)
        else:
            chain.send_keys(keys[-1])
        for key in reversed(keys[:-1]):
            chain.key_up(key)
        chain.perform()

    def alert_text(self):
        try:
            return self.driver.switch_to.alert.text
        except NoAlertPresentException:
            return None

    def answer_alert(self, text=None, accept=True):
        alert = self.driver.switch_to.alert
        if text is not None:
            alert.send_keys(text)
        alert.accept() if accept else alert.dismiss()

    def title(self):
        return self.driver.title

    def screenshot(self):
        return self.driver.get_screenshot_as_png()

    def close(self):
        self.driver.quit()


class Page:
    """The page in a browser ('chromium' or 'firefox'), served from `site`."""

    def __init__(self, browser, site, downloads, with_pickers=False, url=None, first_script=None):
        class Quiet(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *unused):
                pass

        self.name = browser
        self.server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Quiet, directory=site))
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.chromium = browser == 'chromium'
        self.browser = Chromium(downloads, first_script) if self.chromium else Firefox(downloads=downloads)
        self.browser.navigate(url or 'http://127.0.0.1:%d/index.html' % self.server.server_port)
        wait_until('the window', lambda: self.browser.script(
            'const w = document.querySelector(".varnick-window"); return w && w.style.display !== "none";'))
        if self.chromium and not with_pickers:
            # A headless browser shows no file chooser: intercepted, the
            # page's file input waits for the files the test gives it.
            self.browser.cdp('Page.setInterceptFileChooserDialog', {'enabled': True})
            self.browser.script('delete window.showOpenFilePicker; delete window.showSaveFilePicker;'
                                'delete Window.prototype.showOpenFilePicker;'
                                'delete Window.prototype.showSaveFilePicker;')

    def close(self):
        self.browser.close()
        self.server.shutdown()

    def keys(self, *names):
        self.browser.keys(*names)

    def find(self, css):
        return self.browser.find('css selector', css)

    def click(self, css):
        self.browser.click(self.find(css))

    def click_button(self, label):
        self.browser.click(self.browser.find('xpath', '//button[normalize-space()="%s"]' % label))

    def retitle(self, title):
        """Clicks into the title box, selects its text and types `title` over it."""
        box = self.find('.varnick-window input[type=text][aria-label="Title:"]')
        self.browser.click(box)
        self.keys('control', 'a')
        self.browser.send_keys(box, title)

    def status(self):
        return self.browser.script(
            'const c = document.querySelector(".varnick-group .varnick-caption"); return c ? c.textContent : null;')

    def wait_status(self, expected):
        wait_until('the status "%s" (it shows "%s")' % (expected, self.status()), lambda: self.status() == expected)

    def boxes(self):
        return self.browser.script(
            'return Array.from(document.querySelectorAll(".varnick-window input[type=text]")).map(e => e.value);')

    def load_through_the_input(self, path):
        """Load, with `path` given to the page's file input."""
        self.keys('alt', 'l')
        wait_until('the file input', lambda: self.browser.script('return document.querySelector("input[type=file]");'))
        self.browser.send_keys(self.find('input[type=file]'), str(path))

    def private_file(self, name, data):
        """A file of the origin-private file system with these bytes."""
        self.browser.async_script('''
          const [name, text, done] = arguments;
          const bytes = Uint8Array.from(atob(text), c => c.charCodeAt(0));
          (async () => {
            const root = await navigator.storage.getDirectory();
            const handle = await root.getFileHandle(name, {create: true});
            const stream = await handle.createWritable(); await stream.write(bytes); await stream.close();
            done();
          })();''', name, base64.b64encode(data).decode())

    def private_bytes(self, name):
        """The bytes of a file of the origin-private file system, or None when there is none."""
        text = self.browser.async_script('''
          const [name, done] = arguments;
          (async () => {
            const root = await navigator.storage.getDirectory();
            let handle;
            try { handle = await root.getFileHandle(name); } catch (e) { return done(null); }
            const bytes = new Uint8Array(await (await handle.getFile()).arrayBuffer());
            let text = ''; for (const b of bytes) text += String.fromCharCode(b);
            done(btoa(text));
          })();''', name)
        return None if text is None else base64.b64decode(text)

    def answer_pickers(self, open_name=None, save_name=None):
        """The pickers' next answers: handles of the origin-private file system."""
        self.browser.script('''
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
        return wait_until('a box of the browser', self.browser.alert_text)

    def box_text(self):
        return self.browser.script(
            'const b = document.querySelector("dialog.varnick-box[open] .varnick-text"); return b && b.textContent;')

    def box(self):
        """The open box: its caption, its buttons and the one with the focus."""
        return self.browser.script('''
          const box = document.querySelector("dialog.varnick-box[open]");
          if (!box) return null;
          const buttons = Array.from(box.querySelectorAll(":scope > form > button"));
          return {caption: box.querySelector("#varnick-box-caption").textContent,
                  buttons: buttons.map(b => b.textContent),
                  focused: document.activeElement && box.contains(document.activeElement) ? document.activeElement.textContent : null};''')

    def wait_box(self, text):
        wait_until('the box "%s" (open: %s)' % (text, self.box_text()), lambda: self.box_text() == text)
        return self.box()

    def wait_no_box(self):
        """Until the box is gone and the page takes input again."""
        wait_until('the box to close', lambda: self.browser.script('return !document.querySelector("dialog.varnick-box");'))

    def icon_pixels(self):
        return self.browser.script('''
          const canvas = document.querySelector(".varnick-client canvas");
          return Array.from(canvas.getContext("2d").getImageData(0, 0, 32, 32).data);''')

    def save_screenshot(self, name):
        folder = os.environ.get('VARNICK_SCREENSHOTS')
        if folder:
            Path(folder, '%s-%s.png' % (self.name, name)).write_bytes(self.browser.screenshot())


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


def with_the_file_system_access_api(site, work):
    page = Page('chromium', site, str(work / 'downloads'), with_pickers=True)
    try:
        game = (work / 'game.gxe').read_bytes()
        expected = (work / 'expected.gxe').read_bytes()
        page.private_file('game.gxe', game)
        page.answer_pickers(open_name='game.gxe', save_name='copy.gxe')

        about = page.browser.script('return document.getElementById("varnick-about").textContent;')
        check('never leave this computer' in about and 'whole' in about, 'the line under the window says "%s"' % about)

        # Refused: a file that is not a GXE file, and one shorter than the header.
        page.private_file('other.txt', b'not a GXE file at all' * 100)
        page.private_file('short.gxe', game[:1000])
        for name, status in [('other.txt', 'Incorrect File Type (Load): other.txt'),
                             ('short.gxe', 'File Too Short (Load): short.gxe')]:
            page.answer_pickers(open_name=name, save_name='unused.gxe')
            page.keys('alt', 'l')
            page.wait_status(status)
            check(page.boxes() == ['', '', ''], 'a refused file filled the boxes: %s' % page.boxes())

        # The status names a file as the browser gave it; one picked twice is one file.
        for _ in range(2):
            page.answer_pickers(open_name='game.gxe', save_name='copy.gxe')
            page.keys('alt', 'l')
            page.wait_status('Current File (Load): game.gxe')
        check(page.boxes() == ['E2E-ID', 'Old Title', 'Old Company'], 'the boxes show %s' % page.boxes())
        check(page.icon_pixels() == expected_pixels(game, 0), 'the icon view does not show frame 0')
        slider = page.browser.script(
            'const s = document.querySelector(".varnick-window input[type=range]");'
            'return [s.min, s.max, s.value, s.style.display];')
        check(slider == ['0', '2', '0', ''], 'the slider is %s' % slider)

        page.retitle('New Title')

        # Save As: a new file through the save picker, the chooser's default.
        page.keys('alt', 'a')
        wait_until('the choice of where to save', page.box_text)
        chooser = page.box()
        check(chooser == {'caption': 'Save As', 'buttons': ['Other File...', 'New File...'], 'focused': 'New File...'},
              'Save As offers %s' % chooser)
        page.save_screenshot('save-as-chooser')
        page.keys('enter')
        page.wait_status('Current File (Save As): copy.gxe')
        check(page.private_bytes('copy.gxe') == expected, 'Save As wrote other bytes than the loaded file with the new title')
        check(page.private_bytes('game.gxe') == game, 'Save As changed the loaded file')

        # Save As onto the loaded file itself is refused at once, before any question.
        page.answer_pickers(open_name='game.gxe', save_name='unused.gxe')
        page.keys('alt', 'a')
        wait_until('the choice of where to save', page.box_text)
        page.click_button('Other File...')
        refused = page.wait_box('Cannot Create File (Save As): game.gxe')
        check(refused['caption'] == 'Save As', 'the refusal is titled %s' % refused['caption'])
        page.keys('enter')
        wait_until('the chooser again', lambda: page.box() and 'New File...' in page.box()['buttons'])
        page.keys('escape')
        page.wait_no_box()
        check(page.private_bytes('game.gxe') == game, 'the refused Save As changed the loaded file')

        # Save BMP of frame 0: its chooser offers bitmaps only.
        page.answer_pickers(open_name='game.gxe', save_name='icon.bmp')
        page.keys('alt', 'b')
        wait_until('the choice of where to save', page.box_text)
        chooser = page.box()
        check(chooser['caption'] == 'Save BMP' and chooser['buttons'] == ['Other File...', 'New File...'],
              'Save BMP offers %s' % chooser)
        page.click_button('New File...')
        page.wait_status('Current File (Save BMP): icon.bmp')
        check(page.private_bytes('icon.bmp') == (work / 'expected.bmp').read_bytes(),
              'Save BMP wrote other bytes than frame 0 as a bitmap')
        page.keys('alt', 'b')
        wait_until('the choice of where to save', page.box_text)
        check(page.box()['buttons'] == ['icon.bmp', 'Other File...', 'New File...'],
              'Save BMP offers %s after a bitmap was saved' % page.box()['buttons'])
        page.keys('escape')
        page.wait_no_box()

        # Save writes into an existing file: the loaded one is offered first and
        # is the default, then the files saved, each once, only GXE files, and
        # no new file. Answering No saves nothing.
        for answer, status in [('escape', 'Header Not Saved To File! (Save)'),
                               ('enter', 'Current File (Save): game.gxe')]:
            page.keys('alt', 's')
            wait_until('the choice of where to save', page.box_text)
            chooser = page.box()
            check(chooser == {'caption': 'Save', 'buttons': ['game.gxe', 'copy.gxe', 'Other File...'],
                              'focused': 'game.gxe'}, 'Save offers %s' % chooser)
            page.keys('enter')
            page.wait_box('Save Header To Existing File?')
            page.keys(answer)
            page.wait_status(status)
            if answer == 'escape':
                check(page.private_bytes('game.gxe') == game, 'answering No changed the file')
        check(page.private_bytes('game.gxe') == expected, 'Save wrote other bytes than the loaded file with the new title')
        check(page.private_bytes('other.txt') == b'not a GXE file at all' * 100, 'Save wrote into the refused file')

        # A Save As that fails (the loaded file changed since Load) leaves no
        # empty file behind where the save picker made one.
        page.private_file('game.gxe', game)
        page.answer_pickers(open_name='game.gxe', save_name='failed.gxe')
        page.keys('alt', 'a')
        wait_until('the choice of where to save', page.box_text)
        page.click_button('New File...')
        wait_until('the failure in the status', lambda: page.status().endswith('(Save As): failed.gxe') or
                   page.status().startswith('Cannot Open File (Save As)'))
        check(not page.status().startswith('Current File'), 'the Save As of a changed file says %s' % page.status())
        check(page.private_bytes('failed.gxe') is None, 'the failed Save As left the file the save picker made')

        # Exit ends the program: its window goes, and the page says so.
        page.keys('alt', 'e')
        wait_until('the page to say the program ended', lambda: page.browser.script(
            'const p = document.querySelector(".varnick-ended"); return p && p.textContent;') ==
            'Varnick has ended. Reload the page to start it again.')
        check(page.browser.script('return document.querySelectorAll(".varnick-window").length') == 0,
              'the window is still there after Exit')
    finally:
        page.close()


def without_it(browser, site, work):
    """Without the File System Access API: files in through the file input, out as downloads."""
    downloads = work / ('downloads-' + browser)
    downloads.mkdir()
    page = Page(browser, site, str(downloads))
    try:
        if not page.chromium:  # Chromium's API is taken away only once the page is there
            about = page.browser.script('return document.getElementById("varnick-about").textContent;')
            check('arrives as a download' in about, 'the line under the window says "%s"' % about)
        page.load_through_the_input(work / 'game.gxe')
        page.wait_status('Current File (Load): game.gxe')

        page.retitle('New Title')

        # Save As: a download of the name given; an empty name is refused with a word.
        page.keys('alt', 'a')
        wait_until('the choice of where to save', page.box_text)
        chooser = page.box()
        check(chooser == {'caption': 'Save As', 'buttons': ['New File...'], 'focused': 'New File...'},
              'Save As offers %s' % chooser)
        page.keys('enter')
        page.alert()
        page.browser.answer_alert('')
        page.wait_box('Type a name for the new file.')
        page.save_screenshot('empty-name')
        page.keys('enter')
        page.alert()
        page.browser.answer_alert('copy.gxe')
        page.wait_status('Current File (Save As): copy.gxe')
        copy = wait_until('the download of copy.gxe', lambda: (downloads / 'copy.gxe').exists() and
                          (downloads / 'copy.gxe').read_bytes())
        check(copy == (work / 'expected.gxe').read_bytes(), 'the downloaded copy has other bytes')

        # Save cannot write in place here: the chooser says so in the page's
        # own box, before the window's question, and offers the download.
        page.keys('alt', 's')
        wait_until('the choice of where to save', page.box_text)
        chooser = page.box()
        check(chooser == {'caption': 'Save', 'buttons': ['game.gxe', 'copy.gxe'], 'focused': 'game.gxe'},
              'Save offers %s' % chooser)
        page.keys('enter')
        offer = page.wait_box('This browser cannot write into "game.gxe" in place.\n\n'
                              'Download the saved file "game.gxe" instead?')
        check(offer['buttons'] == ['Yes', 'No'] and offer['caption'] == 'Save', 'the offer is %s' % offer)
        check(page.browser.alert_text() is None, 'the browser\'s own box is open')
        page.save_screenshot('download-offer')
        page.keys('enter')
        page.wait_box('Save Header To Existing File?')
        page.keys('enter')
        page.wait_status('Current File (Save): game.gxe')
        saved = wait_until('the download of game.gxe', lambda: (downloads / 'game.gxe').exists() and
                           (downloads / 'game.gxe').read_bytes())
        check(saved == (work / 'expected.gxe').read_bytes(), 'the downloaded saved file has other bytes')
        check((work / 'game.gxe').read_bytes() == (work / 'game.orig').read_bytes(), 'the picked file changed')

        # A long name is cut at the group box's edge, as on the desktop.
        long_name = work / ('a-file-with-a-very-long-name-that-runs-on-and-on-past-the-group-box-' * 2 + '.gxe')
        long_name.write_bytes((work / 'game.gxe').read_bytes())
        page.load_through_the_input(long_name)
        page.wait_status('Current File (Load): ' + long_name.name)
        edges = page.browser.script('''
          const group = document.querySelector(".varnick-group").getBoundingClientRect();
          const caption = document.querySelector(".varnick-group .varnick-caption").getBoundingClientRect();
          return [caption.right, group.right];''')
        page.save_screenshot('long-name')
        check(edges[0] <= edges[1], 'the status runs to %s, past the group box at %s' % tuple(edges))
    finally:
        page.close()


def menus_and_boxes(browser, site, work):
    """The menu bar and the boxes' texts, as on the desktop."""
    page = Page(browser, site, str(work / 'downloads'))
    try:
        focused = lambda: page.browser.script(
            'const e = document.activeElement; return e ? (e.getAttribute("aria-label") || e.textContent) : null;')
        # The menu bar is not in the Tab chain: Tab goes round the window's controls.
        visited = []
        for _ in range(12):
            page.keys('tab')
            visited.append(focused())
        check('Help' not in visited and visited.count('Load') == 2, 'Tab visits %s' % visited)
        page.click('.varnick-window input[aria-label="Title:"]')
        # Alt alone, and F10, take the focus to the menu bar; Esc gives it back.
        for keys in [('alt',), ('f10',)]:
            page.keys(*keys)
            wait_until('the menu bar after %s (the focus is on %s)' % (keys, focused()), lambda: focused() == 'Help')
            page.keys('escape')
            wait_until('the focus back after %s (it is on %s)' % (keys, focused()), lambda: focused() == 'Title:')
        # A click outside closes the menu; in the open menu, an item's letter chooses it.
        opened = lambda: page.browser.script('return !!document.querySelector(".varnick-menu:not([hidden])");')
        for outside in ['a box', 'the page', 'a button']:
            page.click_button('Help')
            wait_until('the Help menu', opened)
            if outside == 'a box':
                page.click('.varnick-window input[aria-label="Title:"]')
            else:
                # Pressed, not let go: a click's press is what closes a menu.
                page.browser.script('''
                  const target = arguments[0] === 'the page' ? document.body
                    : Array.from(document.querySelectorAll('.varnick-window button')).find(b => b.textContent === 'Exit');
                  target.dispatchEvent(new MouseEvent('mousedown', {bubbles: true}));''', outside)
            wait_until('the Help menu to close on a click on %s' % outside, lambda: not opened())
        page.click_button('Help')
        wait_until('the Help menu', opened)
        page.keys('a')
        wait_until('the About box after its letter', page.box_text)
        page.keys('enter')
        page.wait_no_box()

        # The boxes hold their longest texts whole, in the window's face or one of its metrics.
        widths = page.browser.script('''
          const texts = arguments[0];
          const boxes = Array.from(document.querySelectorAll(".varnick-window input[type=text]"));
          const context = document.createElement("canvas").getContext("2d");
          return boxes.map((box, k) => {
            box.value = texts[k];
            const style = getComputedStyle(box);
            context.font = style.font;
            const room = box.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
            return [texts[k], context.measureText(texts[k]).width, room];
          });''', LONGEST)
        page.save_screenshot('longest-texts')
        for text, width, room in widths:
            check(width <= room, '"%s" is %.1f pixels wide in a box of %d' % (text, width, room))
    finally:
        page.close()


def from_the_disk(browser, page_file, work):
    page = Page(browser, str(work), str(work / 'downloads'), url=Path(page_file).resolve().as_uri())
    try:
        check(page.browser.title() == 'Varnick', 'the page\'s title is "%s"' % page.browser.title())
        # The tab's icon comes a moment after the window (made once the page is drawn).
        icon = lambda: page.browser.script('const l = document.querySelector("link[rel=icon]"); return l && l.href;')
        wait_until('the page\'s icon (it is %s)' % (icon() or '')[:40], lambda: (icon() or '').startswith('data:image/png'))
        loaded = page.browser.script('return performance.getEntriesByType("resource").map(e => e.name);')
        check(loaded == [], 'the page loaded %s' % loaded)
        page.load_through_the_input(work / 'game.gxe')
        page.wait_status('Current File (Load): game.gxe')
        check(page.boxes() == ['E2E-ID', 'Old Title', 'Old Company'], 'the boxes show %s' % page.boxes())
        if not page.chromium:
            return
        # A file dragged from the disk and dropped onto the window loads as Load does.
        box = page.browser.script(
            'const r = document.querySelector(".varnick-window").getBoundingClientRect();'
            'return [r.left + r.width / 2, r.top + r.height / 2];')
        data = {'items': [], 'files': [str(work / 'expected.gxe')], 'dragOperationsMask': 1}
        for kind in ['dragEnter', 'dragOver', 'drop']:
            page.browser.cdp('Input.dispatchDragEvent', {'type': kind, 'x': box[0], 'y': box[1], 'data': data})
        page.wait_status('Current File (Load): expected.gxe')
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
    page = Page('chromium', site, str(work / 'downloads'), with_pickers=True, first_script=COUNT_TIMERS)
    running = lambda: page.browser.script('return window.runningTimers.size;')
    try:
        game = (work / 'game.gxe').read_bytes()
        page.private_file('game.gxe', game)
        page.answer_pickers(open_name='game.gxe', save_name='unused.gxe')
        page.keys('alt', 'l')
        page.wait_status('Current File (Load): game.gxe')
        # Idle, the page runs nothing: no timer goes.
        check(running() == 0, 'an idle page runs %d timers' % running())

        # Every control has its name in Chromium's accessibility tree.
        nodes = page.browser.cdp('Accessibility.getFullAXTree', {})['nodes']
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
        page.click('.varnick-window input[type=text][aria-label="Title:"]')
        page.click_button('Help')
        page.click_button('About...')
        wait_until('the About box', page.box_text)
        roles = [(n.get('role', {}).get('value'), n.get('name', {}).get('value'))
                 for n in page.browser.cdp('Accessibility.getFullAXTree', {})['nodes']
                 if not n.get('ignored')]
        check(('alertdialog', 'Information') in roles, 'no alert dialog named Information in %s' % roles[:20])
        for _ in range(3):
            page.keys('tab')
            check(page.browser.script(
                'return document.querySelector("dialog[open]").contains(document.activeElement);'),
                'Tab left the open box')
        page.keys('enter')
        page.wait_no_box()
        check(page.browser.script('return document.activeElement.value') == 'Old Title',
              'the focus did not go back to where it was')

        # The animation steps one frame every 900 ms or more and wraps.
        page.browser.script(
            'window.framesSeen = [];'
            'const slider = document.querySelector(".varnick-window input[type=range]");'
            '(function watch() {'
            '  const last = window.framesSeen[window.framesSeen.length - 1];'
            '  if (!last || last.value !== slider.value) window.framesSeen.push({value: slider.value, at: performance.now()});'
            '  requestAnimationFrame(watch);'
            '})();')
        page.browser.click(page.browser.find('xpath', '//label[contains(., "Animate Icon")]'))

        def wrapped():
            frames = page.browser.script('return window.framesSeen;')
            return frames if [f['value'] for f in frames][:4] == ['0', '1', '2', '0'] else None
        seen = wait_until('the animation to wrap', wrapped)
        steps = [later['at'] - earlier['at'] for earlier, later in zip(seen, seen[1:4])]
        check(all(step >= 850 for step in steps), 'frames followed each other after %s ms' % steps)
        check(page.icon_pixels() in [expected_pixels(game, n) for n in range(3)], 'the icon shows no frame')
        check(running() == 1, 'the animation runs %d timers' % running())
        page.browser.click(page.browser.find('xpath', '//label[contains(., "Animate Icon")]'))
        wait_until('the animation to stop its timer', lambda: running() == 0)
    finally:
        page.close()


# Notes, at each of the page's first frames, whether the window was on it.
FRAMES = """
  window.framesWithWindow = [];
  requestAnimationFrame(function seen() {
    const w = document.querySelector('.varnick-window');
    framesWithWindow.push(!!(w && w.style.display !== 'none' && w.offsetWidth > 0));
    if (framesWithWindow.length < 3) requestAnimationFrame(seen);
  });
"""


def first_frames(browser):
    """Whether the window was on each of the page's first three frames (FRAMES)."""
    return wait_until('three frames', lambda: len(browser.script('return window.framesWithWindow;')) >= 3
                      and browser.script('return window.framesWithWindow;'))


def first_frame(site, page_file, work):
    """Chromium draws nothing of the page, the served one or the one file,
    before the window is on it: no frame of an empty page comes first."""
    for url in [None, Path(page_file).resolve().as_uri()]:
        page = Page('chromium', site, str(work / 'downloads'), url=url, first_script=FRAMES)
        try:
            frames = first_frames(page.browser)
            check(frames[0], 'the %s page\'s frames showed the window: %s' % ('served' if url is None else 'one-file', frames))
        finally:
            page.close()


class HeldBack:
    """Serves `site` with one file held back until released: all of it (a
    script), or all after its head (the page)."""

    def __init__(self, site, name, after=None):
        self.released = threading.Event()
        held = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def do_GET(self):
                if self.path.split('?')[0] != '/' + name:
                    return super().do_GET()
                body = (Path(site) / name).read_bytes()
                at = body.index(after.encode()) + len(after) if after else 0
                self.send_response(200)
                self.send_header('Content-Type', 'text/html' if name.endswith('.html') else 'text/javascript')
                self.send_header('Content-Length', str(len(body)))
                self.send_header('Cache-Control', 'no-store')
                self.end_headers()
                self.wfile.write(body[:at])
                self.wfile.flush()
                held.released.wait(DEADLINE)
                self.wfile.write(body[at:])

            def log_message(self, *unused):
                pass

        self.server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Handler, directory=site))
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def url(self):
        return 'http://127.0.0.1:%d/index.html' % self.server.server_port

    def close(self):
        self.released.set()
        self.server.shutdown()


def scripts_in_either_order(site, work):
    """The served page's two scripts come in either order, and may come
    before the page has been read to its body: each time the window comes,
    and where the page has its body the first frame already shows it."""
    loaded = 'return location.pathname === "/index.html" && typeof Module === "object" && '
    cases = [('varnick-wasm.js', None, loaded + '!!Module.varnickProgramArrived;', True),
             ('varnick.js', None, loaded + '!!Module.wasmBinary;', True),
             ('index.html', '</head>\n', loaded + '!!Module.wasmBinary && !!Module.instantiateWasm;', False)]
    for name, after, other_ran, first_frame_checked in cases:
        server = HeldBack(site, name, after)
        browser = Chromium(str(work / 'downloads'), FRAMES, wait_for_load=False)
        try:
            browser.navigate(server.url())
            wait_until('the page to run what came before %s' % name, lambda: browser.script(other_ran))
            check(not browser.script('return !!document.querySelector(".varnick-window");'),
                  'the window came before %s' % name)
            server.released.set()
            wait_until('the window after %s' % name, lambda: browser.script(
                'const w = document.querySelector(".varnick-window"); return w && w.offsetWidth > 0;'))
            check(browser.script('return document.querySelector(".varnick-window").parentNode === document.body;'),
                  'the window is not in the page\'s body (%s held back)' % name)
            if first_frame_checked:
                frames = first_frames(browser)
                check(frames[0], 'with %s held back, the frames showed the window: %s' % (name, frames))
        finally:
            browser.close()
            server.close()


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
        # Chromium has the File System Access API, Firefox has not: the page
        # without it runs in both, Chromium with the API removed.
        runs = [('with the File System Access API, in Chromium', lambda: with_the_file_system_access_api(site, work))]
        for browser in ['chromium', 'firefox']:
            runs += [('without it, in %s' % browser, functools.partial(without_it, browser, site, work)),
                     ('menus and boxes, in %s' % browser, functools.partial(menus_and_boxes, browser, site, work)),
                     ('the page as one file, from the disk, in %s' % browser,
                      functools.partial(from_the_disk, browser, page_file, work))]
        runs.append(('accessible, animated, in Chromium', lambda: accessible_and_animated(site, work)))
        runs.append(('the window in the first frame, in Chromium', lambda: first_frame(site, page_file, work)))
        runs.append(('the scripts in either order, in Chromium', lambda: scripts_in_either_order(site, work)))
        only = os.environ.get('VARNICK_PAGE_TEST')
        for name, run in runs:
            if only and only not in name:
                continue
            run()
            print('page test: %s: passed' % name, flush=True)

if __name__ == '__main__':
    main()
