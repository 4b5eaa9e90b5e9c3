"""Headless Firefox driven through Marionette, the remote protocol built into
Firefox: no geckodriver.

Firefox listens on the port that the profile's user.js names
(marionette.port). Each message is its length in bytes, a colon and a JSON
text: a command is [0, id, name, parameters], its answer [1, id, error,
result]. The commands are WebDriver's (WebDriver:Navigate,
WebDriver:ExecuteScript, ...), with their parameters as in WebDriver.

    with Firefox(downloads='/tmp/d') as browser:
        browser.navigate('http://127.0.0.1:8000/')
        browser.script('return document.title')
"""
import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time

ELEMENT = 'element-6066-11e4-a52e-4f735466cecf'

# The keys of WebDriver's key actions, by the names tests use.
KEYS = {'alt': '\ue00a', 'control': '\ue009', 'shift': '\ue008', 'enter': '\ue007', 'escape': '\ue00c',
        'tab': '\ue004', 'f10': '\ue03a', 'space': '\ue00d'}


class MarionetteError(Exception):
    pass


def _free_port():
    with socket.socket() as probe:
        probe.bind(('127.0.0.1', 0))
        return probe.getsockname()[1]


class Firefox:
    def __init__(self, downloads=None, lang='en-US', width=900, height=600, deadline=60):
        self.profile = tempfile.mkdtemp(prefix='varnick-firefox-')
        port = _free_port()
        prefs = {
            'marionette.port': port,
            'intl.accept_languages': lang,
            'browser.shell.checkDefaultBrowser': False,
            'browser.startup.page': 0,
            'browser.aboutwelcome.enabled': False,
            'datareporting.policy.dataSubmissionEnabled': False,
            'toolkit.telemetry.reportingpolicy.firstRun': False,
            'app.update.disabledForTesting': True,
            'browser.download.folderList': 2,
            'browser.download.useDownloadDir': True,
            'browser.download.always_ask_before_handling_new_types': False,
            'browser.download.start_downloads_in_tmp_dir': False,
            'browser.download.alwaysOpenPanel': False,
            'browser.download.panel.shown': True,
            'browser.helperApps.neverAsk.saveToDisk': 'application/octet-stream',
        }
        if downloads:
            prefs['browser.download.dir'] = str(downloads)
        with open(os.path.join(self.profile, 'user.js'), 'w') as out:
            for name, value in prefs.items():
                out.write('user_pref(%s, %s);\n' % (json.dumps(name), json.dumps(value)))
        environment = dict(os.environ, MOZ_HEADLESS='1', MOZ_HEADLESS_WIDTH=str(width),
                           MOZ_HEADLESS_HEIGHT=str(height))
        self.process = subprocess.Popen(
            ['firefox-esr', '--marionette', '--headless', '--no-remote', '--profile', self.profile],
            env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        self.next_id = 0
        self.socket = None
        until = time.monotonic() + deadline
        while self.socket is None:
            try:
                self.socket = socket.create_connection(('127.0.0.1', port), timeout=deadline)
            except OSError:
                if self.process.poll() is not None or time.monotonic() > until:
                    self.close()
                    raise MarionetteError('Firefox did not open its Marionette port %d' % port)
                time.sleep(0.1)
        self.buffer = b''
        self._receive()  # Marionette's greeting: its protocol level
        # A prompt of the page stays open for the test to answer.
        self.command('WebDriver:NewSession', {'unhandledPromptBehavior': 'ignore'})
        self.command('WebDriver:SetTimeouts', {'script': deadline * 1000})

    def __enter__(self):
        return self

    def __exit__(self, *unused):
        self.close()

    def _receive(self):
        while b':' not in self.buffer:
            self._read()
        length, _, rest = self.buffer.partition(b':')
        length = int(length)
        while len(rest) < length:
            self.buffer = rest
            self._read()
            rest = self.buffer
        self.buffer = rest[length:]
        return json.loads(rest[:length])

    def _read(self):
        data = self.socket.recv(65536)
        if not data:
            raise MarionetteError('Firefox closed the Marionette connection')
        self.buffer += data

    def command(self, name, parameters=None):
        self.next_id += 1
        message = json.dumps([0, self.next_id, name, parameters or {}]).encode()
        self.socket.sendall(str(len(message)).encode() + b':' + message)
        while True:
            reply = self._receive()
            if reply[0] == 1 and reply[1] == self.next_id:
                break
        if reply[2]:
            raise MarionetteError('%s: %s: %s' % (name, reply[2].get('error'), reply[2].get('message')))
        result = reply[3]
        return result.get('value') if isinstance(result, dict) and set(result) == {'value'} else result

    # ---- What the tests do ---------------------------------------------------

    def navigate(self, url):
        self.command('WebDriver:Navigate', {'url': url})

    def script(self, body, *arguments):
        """Runs `body` as a function of the page with these arguments; its return value."""
        return self.command('WebDriver:ExecuteScript', {'script': body, 'args': list(arguments)})

    def async_script(self, body, *arguments):
        """Runs `body` with a callback as its last argument; the value it is called with."""
        return self.command('WebDriver:ExecuteAsyncScript', {'script': body, 'args': list(arguments)})

    def find(self, using, value):
        """An element by 'css selector' or 'xpath'."""
        return self.command('WebDriver:FindElement', {'using': using, 'value': value})[ELEMENT]

    def click(self, element):
        self.command('WebDriver:ElementClick', {'id': element})

    def send_keys(self, element, text):
        """Types into an element; on a file input, `text` is the path of the file it takes."""
        self.command('WebDriver:ElementSendKeys', {'id': element, 'text': text})

    def keys(self, *names):
        """Presses the keys together, in order (names of KEYS or characters), and lets them go."""
        values = [KEYS.get(name, name) for name in names]
        actions = [{'type': 'keyDown', 'value': v} for v in values] + \
                  [{'type': 'keyUp', 'value': v} for v in reversed(values)]
        self.command('WebDriver:PerformActions', {'actions': [{'type': 'key', 'id': 'keyboard', 'actions': actions}]})
        try:
            self.command('WebDriver:ReleaseActions')
        except MarionetteError as error:
            # The keys opened a prompt of the page; every key is up already.
            if 'unexpected alert open' not in str(error):
                raise

    def alert_text(self):
        """The text of the browser's own box open now, or None."""
        try:
            return self.command('WebDriver:GetAlertText')
        except MarionetteError as error:
            if 'no such alert' in str(error):
                return None
            raise

    def answer_alert(self, text=None, accept=True):
        if text is not None:
            self.command('WebDriver:SendAlertText', {'text': text})
        self.command('WebDriver:AcceptAlert' if accept else 'WebDriver:DismissAlert')

    def title(self):
        return self.command('WebDriver:GetTitle')

    def screenshot(self):
        """The page as PNG bytes."""
        import base64
        return base64.b64decode(self.command('WebDriver:TakeScreenshot', {'full': False}))

    def close(self):
        if self.socket is not None:
            try:
                self.command('Marionette:Quit', {'flags': ['eForceQuit']})
            except (MarionetteError, OSError):
                pass
            self.socket.close()
            self.socket = None
        if self.process.poll() is None:
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)
