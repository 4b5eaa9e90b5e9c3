#!/usr/bin/env python3
"""Runs a test program of the browser build in headless Chromium.

    run_in_chromium.py [--deadline SECONDS] [--lang LANGUAGE] PROGRAM.js [ARGUMENT ...]

The program's folder is served over HTTP on this machine only, and a page
that loads the program (with the arguments as its command line) is opened in
headless Chromium through chromedriver. The page is told where the browser's
DevTools socket is and which target it is, so that a test can send real input
to itself. What the program prints is printed here as it comes, and its exit
status is this script's. LANGUAGE is the browser's language (en-US unless
given), which the program takes as its locale.
"""
import argparse
import functools
import http.server
import json
import sys
import threading
import time
import urllib.parse
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

PAGE = """<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>test</title></head>
<body><script>
var varnickOut = [];
var Module = {
  arguments: %(arguments)s,
  print: function(text) { varnickOut.push(text); },
  printErr: function(text) { varnickOut.push(text); },
  onAbort: function(what) { varnickOut.push('aborted: ' + what); window.varnickExit = 134; },
  onExit: function(status) { window.varnickExit = status; }
};
window.addEventListener('error', function(e) { varnickOut.push('page error: ' + e.message); window.varnickExit = 135; });
window.addEventListener('unhandledrejection', function(e) {
  varnickOut.push('unhandled rejection: ' + e.reason); window.varnickExit = 135; });
</script><script src="%(program)s"></script></body></html>
"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--deadline', type=float, default=900)
    parser.add_argument('--lang', default='en-US')
    parser.add_argument('program')
    parser.add_argument('arguments', nargs=argparse.REMAINDER)
    args = parser.parse_args()
    program = Path(args.program).resolve()
    page = (PAGE % {'arguments': json.dumps(args.arguments), 'program': program.name}).encode()

    class Handler(http.server.SimpleHTTPRequestHandler):
        def do_GET(self):
            if urllib.parse.urlparse(self.path).path == '/run.html':
                self.send_response(200)
                self.send_header('Content-Type', 'text/html; charset=utf-8')
                self.send_header('Content-Length', str(len(page)))
                self.end_headers()
                self.wfile.write(page)
                return
            super().do_GET()

        def log_message(self, *unused):
            pass

    server = http.server.ThreadingHTTPServer(
        ('127.0.0.1', 0), functools.partial(Handler, directory=str(program.parent)))
    threading.Thread(target=server.serve_forever, daemon=True).start()

    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    options.add_experimental_option('prefs', {'intl.accept_languages': args.lang})
    for argument in ['--headless=new', '--no-sandbox', '--disable-gpu', '--remote-allow-origins=*',
                     '--window-size=1024,768', '--disable-background-timer-throttling',
                     '--disable-renderer-backgrounding', '--lang=' + args.lang]:
        options.add_argument(argument)
    browser = webdriver.Chrome(options=options, service=Service('/usr/bin/chromedriver'))
    status = 1
    try:
        browser.get('about:blank')
        target = browser.execute_cdp_cmd('Target.getTargetInfo', {})['targetInfo']['targetId']
        devtools = browser.capabilities['goog:chromeOptions']['debuggerAddress']
        browser.get('http://127.0.0.1:%d/run.html?%s' % (
            server.server_port, urllib.parse.urlencode({'devtools': devtools, 'target': target})))
        deadline = time.monotonic() + args.deadline
        while True:
            lines, exit_status = browser.execute_script(
                'return [window.varnickOut ? varnickOut.splice(0) : [], window.varnickExit];')
            for line in lines:
                print(line, flush=True)
            if exit_status is not None:
                status = int(exit_status)
                break
            if time.monotonic() > deadline:
                print('run_in_chromium: no exit within %g s' % args.deadline, flush=True)
                break
            time.sleep(0.1)
    finally:
        browser.quit()
        server.shutdown()
    return status


if __name__ == '__main__':
    sys.exit(main())
