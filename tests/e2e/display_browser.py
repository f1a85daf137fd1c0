#!/usr/bin/python3
"""The room display's page in headless Chromium, driven step by step by the test that runs
the console: it prints "ready <what>" when it waits for the console, and reads one line of
JSON from its standard input (what the console's windows show) before it goes on."""
import contextlib
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common import utils
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

SIZES = {'phone': (390, 844, True), 'tablet': (820, 1180, True), 'tv': (1920, 1080, False)}


def say(text):
    print(text, flush=True)


def wait_for_console(what):
    say('ready ' + what)
    line = sys.stdin.readline()
    if not line:
        sys.exit('the test ended before the step "%s"' % what)
    return json.loads(line)


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


def wait_until_listening(process, name, port):
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        if process.poll() is not None:
            sys.exit('%s ended with %d before it listened' % (name, process.returncode))
        try:
            socket.create_connection(('127.0.0.1', port), timeout=1).close()
            return
        except OSError:
            time.sleep(0.2)
    sys.exit('%s did not listen within 60 s' % name)


def stop(process):
    process.terminate()
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class NumericService(Service):
    @property
    def service_url(self):
        return 'http://127.0.0.1:%d' % self.port

    def is_connectable(self):
        return utils.is_connectable(self.port, '127.0.0.1')


def start_browser(stack):
    """Chromium and its driver, each reached by number: Selenium's own service and the driver's
    own launch of the browser both say "localhost", which a machine without /etc/hosts (a bare
    chroot, some containers) cannot resolve."""
    profile = stack.enter_context(tempfile.TemporaryDirectory(prefix='tavenra-chromium-'))
    devtools = free_port()
    args = [shutil.which('chromium'), '--headless=new', '--disable-gpu', '--disable-dev-shm-usage',
            '--no-first-run', '--no-default-browser-check', '--remote-debugging-address=127.0.0.1',
            '--remote-debugging-port=%d' % devtools, '--user-data-dir=' + profile]
    if os.geteuid() == 0:
        args.append('--no-sandbox')
    browser = subprocess.Popen(args + ['about:blank'], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    stack.callback(stop, browser)
    wait_until_listening(browser, 'chromium', devtools)

    options = webdriver.ChromeOptions()
    options.debugger_address = '127.0.0.1:%d' % devtools
    options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
    driver = webdriver.Chrome(service=NumericService(shutil.which('chromedriver')), options=options)
    stack.callback(driver.quit)
    return driver


def main():
    url, shots = sys.argv[1], sys.argv[2]
    os.makedirs(shots, exist_ok=True)
    with contextlib.ExitStack() as stack:
        run(start_browser(stack), url, shots)


def run(driver, url, shots):
    failures = []
    wait = WebDriverWait(driver, 20)

    def size(name):
        w, h, mobile = SIZES[name]
        driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                               {'width': w, 'height': h, 'deviceScaleFactor': 1, 'mobile': mobile})

    def visible_text(element_id):
        return driver.find_element(By.ID, element_id).text

    def open_page(view, lang):
        driver.get('%s&view=%s&lang=%s' % (url, view, lang))
        wait.until(lambda d: d.execute_script('return document.documentElement.lang') == lang)

    def shoot(view, lang):
        for name in SIZES:
            size(name)
            driver.execute_script('return new Promise(r => requestAnimationFrame(() => r()))')
            driver.save_screenshot(os.path.join(shots, '%s-%s-%s.png' % (view, lang, name)))

    def check(what, got, expected):
        if got != expected:
            failures.append('%s: %r, expected %r' % (what, got, expected))

    size('tv')
    open_page('room', 'zh')
    wait.until(lambda d: visible_text('nobody') == '没有打开的话筒')
    # The page draws itself before the console's first message: the title comes with it.
    wait.until(lambda d: visible_text('meeting') != '房间显示')
    check('meeting title', visible_text('meeting'), '2026 年度会议')
    # Everything the page loaded came from the console itself.
    origins = driver.execute_script(
        'return performance.getEntriesByType("resource").map(e => new URL(e.name).origin)')
    origin = driver.execute_script('return location.origin')
    check('origins', sorted(set(origins)) if origins else [origin], [origin])

    console = wait_for_console('microphone')
    unit = console['unit']
    wait.until(lambda d: d.find_elements(By.CSS_SELECTOR, 'li[data-unit="%d"]' % unit))
    row = driver.find_element(By.CSS_SELECTOR, 'li[data-unit="%d"]' % unit)
    check('name', row.find_element(By.CLASS_NAME, 'name').text, console['name'])
    check('unit', row.find_element(By.CLASS_NAME, 'unit').text, '%d号' % unit)
    wait.until(lambda d: row.find_element(By.CLASS_NAME, 'time').text == '0:02')
    # The same unit on the seat plan: its participant, the open microphone's colour and
    # the speech's time.
    seat = 'svg#plan g[data-address="%d"]' % unit
    check('seat name', driver.find_element(By.CSS_SELECTOR, seat + ' .seat-name').text,
          console['name'])
    check('seat open', driver.find_element(By.CSS_SELECTOR, seat + ' rect').get_attribute('fill'),
          '#3fa34d')
    check('seat time', driver.find_element(By.CSS_SELECTOR, seat + ' .seat-clock text').text,
          '0:02')
    check('seats', len(driver.find_elements(By.CSS_SELECTOR, 'svg#plan g[data-address]')), 3)
    shoot('room', 'zh')
    open_page('room', 'en')
    wait.until(lambda d: d.find_elements(By.CSS_SELECTOR, 'li[data-unit="%d"]' % unit))
    check('unit in English', driver.find_element(
        By.CSS_SELECTOR, 'li[data-unit="%d"] .unit' % unit).text, 'Unit %d' % unit)
    shoot('room', 'en')

    open_page('projection', 'zh')
    wait.until(lambda d: visible_text('not-projected') == '投影窗口未显示')
    console = wait_for_console('vote')
    # What the projection window shows, in the console's language.
    wait.until(lambda d: visible_text('decision-line') == console['decision'])
    for element, key in (('vote-title', 'title'), ('result-line', 'result'),
                         ('status-line', 'status'), ('decision-line', 'decision')):
        check(element, visible_text(element), console[key])
    legend = [li.text for li in driver.find_elements(By.CSS_SELECTOR, '#legend li')]
    check('chart', legend, console['points'])
    shoot('projection', 'zh')
    open_page('projection', 'en')
    wait.until(lambda d: visible_text('decision-line') != '')
    check('result in English', visible_text('result-line'), console['resultEnglish'])
    check('status in English', visible_text('status-line'), 'Voting time！')
    check('decision in English', visible_text('decision-line').split(':')[0], 'Adopted')
    shoot('projection', 'en')
    # A secret ballot: the seats show who has answered, never a key.
    open_page('room', 'zh')
    wait.until(lambda d: len(d.find_elements(By.CSS_SELECTOR, '.seat-vote rect')) == 3)
    check('keys on the plan', len(driver.find_elements(By.CSS_SELECTOR, '.seat-vote text')), 0)
    shoot('room-vote', 'zh')

    console = wait_for_console('speakers')
    open_page('projection', 'zh')
    wait.until(lambda d: d.find_element(By.ID, 'board').is_displayed())
    check('board speaker', driver.find_element(By.CSS_SELECTOR, '#board .speaker').text,
          console['speaker'])
    check('board next', [li.text for li in driver.find_elements(By.CSS_SELECTOR, '#board .next li')],
          console['next'])
    check('chart under the board', driver.find_element(By.ID, 'chart-box').is_displayed(), False)
    shoot('projection-speakers', 'zh')
    open_page('room', 'en')
    wait.until(lambda d: d.find_element(By.ID, 'floor-box').is_displayed())
    check('room speaker', driver.find_element(By.CSS_SELECTOR, '#floor-box .speaker').text,
          console['speakerEnglish'])
    shoot('room-speakers', 'en')
    open_page('projection', 'en')

    console = wait_for_console('hidden')
    wait.until(lambda d: visible_text('not-projected') == 'The projection is not shown')
    check('result once hidden', driver.find_element(By.ID, 'projected').is_displayed(), False)
    check('board once hidden', driver.find_element(By.ID, 'board').is_displayed(), False)

    console = wait_for_console('sign-in')
    open_page('projection', 'zh')
    wait.until(lambda d: visible_text('signin-line') == console['count'])
    check('hidden with the count', visible_text('not-projected'), '投影窗口未显示')
    shoot('projection-sign-in', 'zh')
    open_page('projection', 'en')

    console = wait_for_console('new key')
    wait.until(lambda d: visible_text('notice').startswith('This address is no longer valid'))

    severe = [e['message'] for e in driver.get_log('browser') if e['level'] == 'SEVERE'
              and 'api/state' not in e['message'] and 'api/events' not in e['message']]
    check('browser errors', severe, [])
    for f in failures:
        say('FAIL ' + f)
    say('done' if not failures else 'failed')


if __name__ == '__main__':
    main()
