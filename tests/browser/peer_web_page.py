#!/usr/bin/python3
"""The manager's page of `waga serve` in a real browser (headless Chromium).

    peer_web_page.py WAGA WAGA_SITE_DAY DEMO_DATA_DIR

Starts everything itself: a copy of the demo data folder with a day of
weighings and trucks on the yard, `waga serve` on a free port, a writer of
the weight file as a station with an indicator keeps it, and Chromium through
chromedriver. The page must show today's weighings and totals as the API
gives them, the yard, both charts, fit a phone's width, follow each change of
the weight file, and refuse a wrong token. How soon a change shows is printed
as a figure (the page is meant to show it within a second); a busy machine
may be slower, so only a change never shown fails.
"""
import datetime
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

TOKEN = 'kierownik-0123456789abcdef'


class WeightFileWriter(threading.Thread):
    """Writes rs.txt every 250 ms, whole and by rename, as a station does."""

    def __init__(self, path):
        super().__init__(daemon=True)
        self.path = path
        self.kg = 5000
        self.lock = threading.Lock()
        self.running = True

    def write(self):
        with self.lock:
            temp = self.path + '.tmp'
            with open(temp, 'wb') as f:
                f.write(('%6d kg\r\n' % self.kg).encode('cp1250'))
            os.replace(temp, self.path)

    def set(self, kg):
        with self.lock:
            self.kg = kg
        self.write()
        return time.monotonic()

    def run(self):
        while self.running:
            self.write()
            time.sleep(0.25)


def fail(message):
    print('FAIL: ' + message)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def main():
    waga, site_day, demo = sys.argv[1:4]
    work = tempfile.mkdtemp(prefix='waga-browser-')
    server = None
    driver = None
    writer = None
    try:
        data = os.path.join(work, 'dane')
        shutil.copytree(demo, data)
        subprocess.run([site_day, data, '14', '3', '60'], check=True)
        tokens = os.path.join(work, 'tokens')
        with open(tokens, 'w') as f:
            f.write(TOKEN + ' kierownik\n')
        os.chmod(tokens, 0o600)
        writer = WeightFileWriter(os.path.join(data, 'rs.txt'))
        writer.start()

        env = dict(os.environ, QT_QPA_PLATFORM='offscreen',
                   WAGA_STATION_FILE=os.path.join(work, 'stanowisko.ini'))
        server = subprocess.Popen([waga, 'serve', '--data', data, '--listen', '127.0.0.1:0',
                                   '--tokens', tokens], stdout=subprocess.PIPE, cwd=work, env=env,
                                  text=True)
        line = server.stdout.readline()
        check(line.startswith('waga serve: http://'), 'waga serve did not start: %r' % line)
        base = line.split()[2].rstrip('/')
        # The site sends webhooks (from another machine's `waga serve`, so
        # this one needs no secret): one address set aside, one sending.
        with open(os.path.join(data, 'webhooki.ini'), 'wb') as f:
            f.write(b'[webhooki]\r\nurl=http://a.example/w\r\nurl2=http://b.example/w\r\n')
        with open(os.path.join(data, 'webhooki_stan.txt'), 'wb') as f:
            f.write(b'#webhooki_stan\t1\t2026-12-14T10:00:00+01:00\r\n'
                    b'http://a.example/w\t4\t10\t0\t2026-12-10T09:00:00+01:00\t'
                    b'2026-12-14T09:59:00+01:00\t2026-12-11T08:00:00+01:00\t'
                    b'2026-12-14T08:00:00+01:00\tHTTP 404\tanswered HTTP 404 to every attempt\r\n'
                    b'http://b.example/w\t0\t14\t1\t2026-12-14T09:58:00+01:00\t\t\t\t\t\r\n')

        def api(path):
            request = urllib.request.Request(base + path,
                                             headers={'Authorization': 'Bearer ' + TOKEN})
            with urllib.request.urlopen(request) as reply:
                return json.load(reply)

        options = webdriver.ChromeOptions()
        options.binary_location = '/usr/bin/chromium'
        for argument in ('--headless=new', '--disable-gpu', '--disable-dev-shm-usage',
                         '--window-size=1280,1000'):
            options.add_argument(argument)
        if os.geteuid() == 0:
            # Chromium refuses to start its sandbox as root (CI runs as root).
            options.add_argument('--no-sandbox')
        options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
        driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)

        driver.get(base + '/#token=' + TOKEN)
        wait = WebDriverWait(driver, 20, poll_frequency=0.05)
        count_cell = wait.until(
            lambda d: d.find_element(By.ID, 'total-count').get_attribute('data-value') and
            d.find_element(By.ID, 'total-count'))
        check(driver.execute_script('return location.hash') == '',
              'the token stays in the address')
        check(driver.execute_script("return sessionStorage.getItem('waga.token')") == TOKEN,
              'the token is not kept for the tab')

        # Today's weighings and totals, as the API answers them.
        today = datetime.date.today().isoformat()
        answer = api('/api/v1/weighings?from=%s&to=%s&limit=1000' % (today, today))
        check(answer['total_count'] == 14, 'the day has %d weighings' % answer['total_count'])
        rows = driver.find_elements(By.CSS_SELECTOR, '#weighings tbody tr')
        shown = sorted((r.find_elements(By.TAG_NAME, 'td')[0].text,
                        r.find_elements(By.TAG_NAME, 'td')[1].text,
                        float(r.find_elements(By.TAG_NAME, 'td')[5].get_attribute('data-value')))
                       for r in rows)
        expected = sorted((w['number'], w['registration'], float(w['net_mass']))
                          for w in answer['weighings'])
        check(shown == expected, 'the rows differ from the API:\n%s\n%s' % (shown, expected))
        check(float(driver.find_element(By.ID, 'total-net').get_attribute('data-value')) ==
              float(answer['totals']['net_mass']), 'the net total differs from the API')
        check(int(count_cell.get_attribute('data-value')) == answer['totals']['count'],
              'the count differs from the API')

        # The trucks on the yard.
        yard = api('/api/v1/yard?limit=1000')
        check(yard['total_count'] == 3, 'the yard has %d trucks' % yard['total_count'])
        wait.until(lambda d: len(d.find_elements(By.CSS_SELECTOR, '#open tbody tr')) == 3)
        shown = sorted((r.find_elements(By.TAG_NAME, 'td')[0].text,
                        float(r.find_elements(By.TAG_NAME, 'td')[2].get_attribute('data-value')))
                       for r in driver.find_elements(By.CSS_SELECTOR, '#open tbody tr'))
        check(shown == sorted((w['registration'], float(w['first_mass']))
                              for w in yard['weighings']),
              'the yard differs from the API: %s' % shown)

        # The charts: a bar a material of the day, columns for the month.
        materials = {w['material']['name'] for w in answer['weighings']}
        bars = driver.find_elements(By.CSS_SELECTOR, '#chart-day svg rect')
        check(len(bars) == len(materials), 'day chart: %d bars for %d materials'
              % (len(bars), len(materials)))
        wait.until(lambda d: d.find_elements(By.CSS_SELECTOR, '#chart-month svg rect'))

        # The live weight: shown, then each change, with how long it took.
        display = driver.find_element(By.ID, 'live-weight')
        wait.until(lambda d: display.text == '5000')
        delays = []
        for kg in (7340, 12060, 980):
            written = writer.set(kg)
            WebDriverWait(driver, 5, poll_frequency=0.01).until(
                lambda d: display.text == str(kg))
            delays.append(time.monotonic() - written)
        print('live weight: shown %s s after the file changed'
              % ', '.join('%.3f' % d for d in delays))
        wait.until(lambda d: d.find_element(By.ID, 'live-state').text == 'stabilna')
        # The writer stops: no data once the file is stale.
        writer.running = False
        WebDriverWait(driver, 10).until(
            lambda d: d.find_element(By.ID, 'live-state').text == 'brak danych')

        # The webhooks' table: each address with its state, the one set
        # aside marked and with its reason.
        wait.until(lambda d: d.find_element(By.ID, 'webhooks-card').is_displayed() and
                   len(d.find_elements(By.CSS_SELECTOR, '#webhooks tbody tr')) == 2)
        cells = [[c.text for c in r.find_elements(By.TAG_NAME, 'td')]
                 for r in driver.find_elements(By.CSS_SELECTOR, '#webhooks tbody tr')]
        check(cells[0][:5] == ['http://a.example/w', 'WSTRZYMANY', '4', '10', '0'] and
              'answered HTTP 404' in cells[0][6], 'the set-aside address shows as %s' % cells[0])
        check(cells[1][:5] == ['http://b.example/w', 'doręczone', '0', '14', '1'],
              'the other address shows as %s' % cells[1])

        # Nothing the page did was refused by the browser (foreign content,
        # a script error).
        problems = [e['message'] for e in driver.get_log('browser')
                    if e['level'] == 'SEVERE']
        check(not problems, 'browser console: %s' % problems)

        # A phone: nothing wider than the screen (tables scroll in their box).
        driver.set_window_size(390, 844)
        time.sleep(0.3)
        overflow = driver.execute_script(
            'return document.documentElement.scrollWidth - document.documentElement.clientWidth')
        check(overflow <= 0, 'the page is %d px wider than a phone' % overflow)

        # A wrong token: refused, said on the page, forgotten.
        driver.get(base + '/#token=wrong-token-0123456789')
        WebDriverWait(driver, 10).until(
            lambda d: 'Błędny klucz' in d.find_element(By.ID, 'status').text)
        check(driver.execute_script("return sessionStorage.getItem('waga.token')") is None,
              'a refused token is kept')
        print('PASS')
    finally:
        if writer:
            writer.running = False
        if driver:
            driver.quit()
        if server:
            server.terminate()
            server.wait(10)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
