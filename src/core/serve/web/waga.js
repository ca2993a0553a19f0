// The manager's page: today's weighings with totals, the trucks on the yard,
// the live weight and the net mass by material of the day and of the month.
// Everything comes from the program's own API with the token the page was
// opened with (#token=... in the address, or asked for), kept for the tab
// only. Texts from the data are set as text, never as markup.
'use strict';

(function () {
  const TOKEN_KEY = 'waga.token';
  const REFRESH_MS = 30000;
  const MONTH_REFRESH_MS = 300000;
  const PAGE = 1000;
  const SVG = 'http://www.w3.org/2000/svg';
  const COLOURS = ['#1f5f99', '#d9822b', '#2e8b57', '#b03a48', '#7a5195', '#8c6d31', '#3b9ab2', '#6b6b6b'];

  let token = '';
  let unit = '';
  let listTimer = 0;
  let monthTimer = 0;
  let socket = null;
  let drawDay = () => {};
  let drawMonth = () => {};
  let resizeTimer = 0;

  const $ = (id) => document.getElementById(id);

  function status(text, error) {
    const s = $('status');
    s.textContent = text;
    s.className = error ? 'error' : '';
  }

  // The token: from the address once (then taken out of it, so that it is
  // not left in the history or a bookmark), else this tab's, else asked for.
  function takeToken() {
    const m = /(?:^#|&)token=([^&]*)/.exec(location.hash);
    if (m) {
      sessionStorage.setItem(TOKEN_KEY, decodeURIComponent(m[1]));
      history.replaceState(null, '', location.pathname + location.search);
    }
    token = sessionStorage.getItem(TOKEN_KEY) || '';
    if (!token) {
      token = (window.prompt('Klucz dostępu (token):') || '').trim();
      if (token) sessionStorage.setItem(TOKEN_KEY, token);
    }
    return token !== '';
  }

  function refused() {
    sessionStorage.removeItem(TOKEN_KEY);
    token = '';
    status('Błędny klucz dostępu – odśwież stronę i podaj go ponownie', true);
    clearInterval(listTimer);
    clearInterval(monthTimer);
    if (socket) socket.close();
  }

  async function api(path) {
    const response = await fetch(path, { headers: { Authorization: 'Bearer ' + token }, cache: 'no-store' });
    if (response.status === 401) {
      refused();
      throw new Error('401');
    }
    if (!response.ok) {
      let message = response.status + '';
      try { message = (await response.json()).error || message; } catch (e) { /* no body */ }
      throw new Error(message);
    }
    return response.json();
  }

  function isoDay(d) {
    const p = (n) => String(n).padStart(2, '0');
    return d.getFullYear() + '-' + p(d.getMonth() + 1) + '-' + p(d.getDate());
  }

  const numberFormat = new Intl.NumberFormat('pl-PL', { maximumFractionDigits: 3 });
  function mass(value) {
    return value === null || value === undefined ? '' : numberFormat.format(value);
  }
  function clock(time) {
    return time ? time.substring(11, 16) : '';
  }
  function dayAndClock(time) {
    return time ? time.substring(8, 10) + '.' + time.substring(5, 7) + ' ' + clock(time) : '';
  }
  function name(object) {
    return object ? object.name || object.code || '' : '';
  }

  function cell(row, text, className, value) {
    const td = document.createElement('td');
    td.textContent = text;
    if (className) td.className = className;
    if (value !== undefined && value !== null) td.dataset.value = value;
    row.appendChild(td);
  }

  function fillRows(tbody, items, columns, emptyText) {
    tbody.replaceChildren();
    if (items.length === 0) {
      const tr = document.createElement('tr');
      const td = document.createElement('td');
      td.colSpan = columns;
      td.className = 'empty';
      td.textContent = emptyText;
      tr.appendChild(td);
      tbody.appendChild(tr);
    }
  }

  // Every page of a list, so that the charts count every weighing.
  async function allWeighings(from, to) {
    let offset = 0;
    let answer = null;
    const rows = [];
    do {
      answer = await api('/api/v1/weighings?from=' + from + '&to=' + to + '&limit=' + PAGE + '&offset=' + offset);
      rows.push(...answer.weighings);
      offset += PAGE;
    } while (offset < answer.total_count);
    return { rows: rows, totals: answer.totals, total_count: answer.total_count };
  }

  function showWeighings(list) {
    const tbody = $('weighings').tBodies[0];
    fillRows(tbody, list.rows, 8, 'Brak ważeń');
    for (const w of list.rows) {
      const tr = document.createElement('tr');
      cell(tr, w.number, 'wide');
      cell(tr, w.registration);
      cell(tr, clock(w.second_time));
      cell(tr, mass(w.first_mass), 'num wide', w.first_mass);
      cell(tr, mass(w.second_mass), 'num wide', w.second_mass);
      // Signed as the totals count it: goods received (heavier on the way in)
      // add, goods issued take away.
      const received = w.first_mass > w.second_mass;
      cell(tr, (received ? '+' : '−') + mass(w.net_mass), 'num', w.net_mass);
      tr.lastChild.title = received ? 'przyjęcie' : 'wydanie';
      cell(tr, name(w.client), 'wide');
      cell(tr, name(w.material));
      tbody.appendChild(tr);
    }
    const net = $('total-net');
    net.textContent = mass(list.totals.net_mass) + (unit ? ' ' + unit : '');
    net.dataset.value = list.totals.net_mass;
    const count = $('total-count');
    count.textContent = 'ważeń: ' + list.totals.count;
    count.dataset.value = list.totals.count;
    $('today-count').textContent = '(' + list.total_count + ')';
  }

  function showOpen(answer) {
    const items = answer.weighings;
    const tbody = $('open').tBodies[0];
    fillRows(tbody, items, 5, 'Plac jest pusty');
    for (const w of items) {
      const tr = document.createElement('tr');
      cell(tr, w.registration);
      cell(tr, dayAndClock(w.first_time));
      cell(tr, mass(w.first_mass), 'num', w.first_mass);
      cell(tr, name(w.client), 'wide');
      cell(tr, name(w.material));
      tbody.appendChild(tr);
    }
    $('open-count').textContent = '(' + answer.total_count + ')';
  }

  function byMaterial(rows) {
    const sums = new Map();
    for (const w of rows) {
      const key = name(w.material) || '—';
      sums.set(key, (sums.get(key) || 0) + (w.net_mass || 0));
    }
    return [...sums.entries()].sort((a, b) => b[1] - a[1]);
  }

  function svg(tag, attributes, text) {
    const e = document.createElementNS(SVG, tag);
    for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, v);
    if (text !== undefined) e.textContent = text;
    return e;
  }

  function noData(box) {
    const p = document.createElement('p');
    p.className = 'empty';
    p.textContent = 'Brak ważeń';
    box.replaceChildren(p);
  }

  // Charts are drawn at the width of their box, so that their texts keep
  // their size on a phone; a change of the width draws them again.
  function chartWidth(box) {
    return Math.max(280, Math.round(box.clientWidth || 600));
  }

  // Horizontal bars, one a material, the largest first.
  function barChart(box, sums) {
    if (sums.length === 0) return noData(box);
    const width = chartWidth(box), bar = 22, gap = 6;
    const labelWidth = Math.min(220, width * 0.4), valueWidth = 70;
    const height = sums.length * (bar + gap);
    const chart = svg('svg', { viewBox: '0 0 ' + width + ' ' + height, role: 'img' });
    const top = Math.max(...sums.map((s) => s[1]), 1);
    sums.forEach(([material, sum], i) => {
      const y = i * (bar + gap);
      const room = Math.floor(labelWidth / 7);
      const label = material.length > room ? material.substring(0, room - 1) + '…' : material;
      chart.appendChild(svg('text', { x: 0, y: y + bar * 0.7, class: 'label' }, label));
      const w = Math.max(1, (width - labelWidth - valueWidth) * Math.max(sum, 0) / top);
      const rect = svg('rect', { x: labelWidth, y: y, width: w, height: bar, fill: COLOURS[i % COLOURS.length] });
      rect.appendChild(svg('title', {}, material + ': ' + mass(sum)));
      chart.appendChild(rect);
      chart.appendChild(svg('text', { x: labelWidth + w + 4, y: y + bar * 0.7, class: 'value' }, mass(sum)));
    });
    box.replaceChildren(chart);
  }

  // Columns a day, each split by material: the largest materials have their
  // own colour, the rest share the last one.
  function monthChart(box, rows, year, month) {
    if (rows.length === 0) return noData(box);
    const days = new Date(year, month + 1, 0).getDate();
    const order = byMaterial(rows).map((s) => s[0]);
    const own = order.slice(0, COLOURS.length - 1);
    const colourOf = (m) => { const i = own.indexOf(m); return i < 0 ? COLOURS[COLOURS.length - 1] : COLOURS[i]; };
    const perDay = Array.from({ length: days }, () => new Map());
    for (const w of rows) {
      const day = parseInt((w.second_time || '').substring(8, 10), 10);
      if (!(day >= 1 && day <= days)) continue;
      const m = own.includes(name(w.material) || '—') ? name(w.material) || '—' : 'inne';
      perDay[day - 1].set(m, (perDay[day - 1].get(m) || 0) + (w.net_mass || 0));
    }
    const width = chartWidth(box), height = 220, left = 50, bottom = 20, step = (width - left) / days;
    const top = Math.max(...perDay.map((d) => [...d.values()].reduce((a, b) => a + b, 0)), 1);
    const chart = svg('svg', { viewBox: '0 0 ' + width + ' ' + (height + bottom), role: 'img' });
    chart.appendChild(svg('line', { x1: left, y1: height, x2: width, y2: height, class: 'axis' }));
    chart.appendChild(svg('text', { x: 0, y: 12, class: 'value' }, mass(top)));
    chart.appendChild(svg('line', { x1: left, y1: 0, x2: width, y2: 0, class: 'axis' }));
    perDay.forEach((sums, i) => {
      const x = left + i * step + step * 0.15;
      let y = height;
      for (const m of [...own, 'inne']) {
        const value = sums.get(m);
        if (!value || value <= 0) continue;
        const h = height * value / top;
        y -= h;
        const rect = svg('rect', { x: x, y: y, width: step * 0.7, height: h, fill: m === 'inne' ? COLOURS[COLOURS.length - 1] : colourOf(m) });
        rect.appendChild(svg('title', {}, (i + 1) + ': ' + m + ' ' + mass(value)));
        chart.appendChild(rect);
      }
      if ((i + 1) % 5 === 0 || i === 0)
        chart.appendChild(svg('text', { x: x, y: height + 15, class: 'value' }, String(i + 1)));
    });
    const legend = document.createElement('div');
    legend.className = 'legend';
    for (const m of order.length > own.length ? [...own, 'inne'] : own) {
      const item = document.createElement('span');
      const swatch = document.createElement('i');
      swatch.style.background = m === 'inne' ? COLOURS[COLOURS.length - 1] : colourOf(m);
      item.append(swatch, m);
      legend.appendChild(item);
    }
    box.replaceChildren(chart, legend);
  }

  async function refreshLists() {
    const today = isoDay(new Date());
    $('today').textContent = today;
    const list = allWeighings(today, today);
    const open = api('/api/v1/yard?limit=1000');
    api('/api/v1/webhooks').then(showWebhooks).catch(() => {});
    try {
      const weighings = await list;
      showWeighings(weighings);
      drawDay = () => barChart($('chart-day'), byMaterial(weighings.rows));
      drawDay();
      showOpen(await open);
      status('Odświeżono ' + new Date().toLocaleTimeString('pl-PL'));
    } catch (e) {
      if (token) status('Błąd odczytu: ' + e.message, true);
    }
    open.catch(() => {});
  }

  const WEBHOOK_STATES = {
    unknown: 'brak danych nadawcy', delivered: 'doręczone', sending: 'wysyła',
    failing: 'błąd, ponawia', set_aside: 'WSTRZYMANY',
  };

  // The webhooks' addresses, shown only on a site that has some.
  function showWebhooks(answer) {
    const addresses = answer.addresses || [];
    $('webhooks-card').hidden = addresses.length === 0;
    const tbody = $('webhooks').tBodies[0];
    tbody.replaceChildren();
    for (const a of addresses) {
      const tr = document.createElement('tr');
      cell(tr, a.url, 'wide');
      cell(tr, WEBHOOK_STATES[a.state] || a.state, a.state === 'set_aside' ? 'alarm' : '');
      cell(tr, String(a.waiting), 'num');
      cell(tr, String(a.delivered), 'num');
      cell(tr, String(a.set_aside), 'num');
      cell(tr, a.last_delivery ? dayAndClock(a.last_delivery) : '-');
      cell(tr, a.set_aside_reason || a.last_error || '', 'wide');
      tbody.appendChild(tr);
    }
  }

  async function refreshMonth() {
    const now = new Date();
    const first = new Date(now.getFullYear(), now.getMonth(), 1);
    try {
      const list = await allWeighings(isoDay(first), isoDay(now));
      drawMonth = () => monthChart($('chart-month'), list.rows, now.getFullYear(), now.getMonth());
      drawMonth();
    } catch (e) {
      if (token) status('Błąd odczytu: ' + e.message, true);
    }
  }

  function showWeight(w) {
    const display = $('live-weight');
    display.textContent = w.display;
    display.dataset.mass = w.mass === null ? '' : w.mass;
    display.parentElement.classList.toggle('none', !w.data);
    unit = w.unit || unit;
    $('live-unit').textContent = w.data ? w.unit : '';
    const state = $('live-state');
    if (!w.data) {
      state.textContent = 'brak danych';
      state.className = 'state none';
    } else if (w.steady) {
      state.textContent = 'stabilna';
      state.className = 'state steady';
    } else {
      state.textContent = 'niestabilna';
      state.className = 'state moving';
    }
  }

  function connectLive() {
    const scheme = location.protocol === 'https:' ? 'wss://' : 'ws://';
    const url = scheme + location.host + '/api/v1/live';
    try {
      // The token as a protocol keeps it out of the address, and so out of
      // the logs of proxies on the way.
      socket = new WebSocket(url, ['waga.live', 'waga.token.' + token]);
    } catch (e) {
      // A token with characters a protocol cannot carry goes in the address.
      socket = new WebSocket(url + '?token=' + encodeURIComponent(token));
    }
    socket.onmessage = (event) => showWeight(JSON.parse(event.data));
    socket.onclose = () => {
      showWeight({ data: false, display: '- - - - -', mass: null, steady: false, unit: '' });
      $('live-state').textContent = 'brak połączenia';
      if (token) setTimeout(connectLive, 2000);
    };
  }

  function start() {
    if (!takeToken()) {
      status('Brak klucza dostępu – odśwież stronę i podaj go', true);
      return;
    }
    connectLive();
    refreshLists();
    refreshMonth();
    listTimer = setInterval(refreshLists, REFRESH_MS);
    monthTimer = setInterval(refreshMonth, MONTH_REFRESH_MS);
  }

  document.addEventListener('DOMContentLoaded', start);
  window.addEventListener('resize', () => {
    clearTimeout(resizeTimer);
    resizeTimer = setTimeout(() => { drawDay(); drawMonth(); }, 200);
  });
  // A link with another token opened in this tab changes only the fragment:
  // start again with that token.
  window.addEventListener('hashchange', () => {
    if (/(?:^#|&)token=/.test(location.hash)) location.reload();
  });
})();
