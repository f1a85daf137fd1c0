// The room display's page: the state as the console sends it, drawn in the page's language.
// Everything it shows comes from the console's messages (README, "Room display"); the page
// loads nothing from elsewhere.
'use strict';

(() => {
  const texts = {
    zh: {
      room: '房间', projection: '投影', other: 'English', display: '房间显示',
      speaking: '正在发言', nobody: '没有打开的话筒', notProjected: '投影窗口未显示',
      unit: (n) => `${n}号`, not: '不投票', chartTitle: '表决结果统计',
      countdown: (s) => `剩余时间：${s}`, timeUp: '表决时间到！',
      prompts: { 1: '选择先进先出发言人数', 2: '选择限制发言人数' },
      full: '房间显示的观看者已满，稍后自动重试……',
      keyChanged: '此地址已失效：房间密钥已更换。请向操作员索取新地址。',
      lost: '与控制台的连接中断，正在重试……',
    },
    en: {
      room: 'Room', projection: 'Projection', other: '中文', display: 'Room display',
      speaking: 'Speaking', nobody: 'No microphone is on', notProjected: 'The projection is not shown',
      unit: (n) => `Unit ${n}`, not: 'Not', chartTitle: 'Voting statistics',
      countdown: (s) => `Time left：${s}`, timeUp: 'Voting time！',
      prompts: { 1: 'Select first in first out speakers', 2: 'Select Limit speakers' },
      full: 'The room display has all the viewers it takes; trying again shortly…',
      keyChanged: 'This address is no longer valid: the room key was changed. Ask the operator for the new address.',
      lost: 'The connection to the console was lost; trying again…',
    },
  };
  const colours = ['#209fdf', '#99ca53', '#f6a625', '#6d5fd5'];
  const svgNs = 'http://www.w3.org/2000/svg';

  const params = new URLSearchParams(location.search);
  const key = params.get('key') || '';
  let asked = params.get('lang');
  let view = params.get('view') === 'projection' ? 'projection' : 'room';
  let consoleLanguage = 'zh';
  let state = null;
  let clockOffset = 0;
  let zoneSeconds = 0;
  let socket = null;
  let retryMs = 1000;
  let pollTimer = 0;
  let stopped = false;

  const $ = (id) => document.getElementById(id);
  const language = () => (asked === 'zh' || asked === 'en' ? asked : consoleLanguage);
  const t = () => texts[language()];
  const query = (path) => `${path}?key=${encodeURIComponent(key)}`;

  function setText(id, text) {
    const e = $(id);
    if (e.textContent !== text) e.textContent = text;
  }

  function clockText(seconds) {
    return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
  }

  // The console's clock as the projection window shows it: its own local date and time.
  function consoleClock() {
    const d = new Date(Date.now() + clockOffset + zoneSeconds * 1000);
    const p = (n) => String(n).padStart(2, '0');
    const date = `${d.getUTCFullYear()}-${p(d.getUTCMonth() + 1)}-${p(d.getUTCDate())}`;
    if (d.getUTCHours() === 0 && d.getUTCMinutes() === 0 && d.getUTCSeconds() === 0) return date;
    return `${date} ${p(d.getUTCHours())}:${p(d.getUTCMinutes())}:${p(d.getUTCSeconds())}`;
  }

  function notice(text) {
    const n = $('notice');
    n.hidden = !text;
    setText('notice', text || '');
  }

  function renderChrome() {
    const l = t();
    document.documentElement.lang = language();
    setText('show-room', l.room);
    setText('show-projection', l.projection);
    setText('language', l.other);
    $('show-room').setAttribute('aria-pressed', String(view === 'room'));
    $('show-projection').setAttribute('aria-pressed', String(view === 'projection'));
    $('room').hidden = view !== 'room';
    $('projection').hidden = view !== 'projection';
    setText('speaking-heading', l.speaking);
    const title = state && state.room.title ? state.room.title : l.display;
    setText('meeting', title);
    if (document.title !== title) document.title = title;
  }

  function renderRoom() {
    const l = t();
    const list = $('speeches');
    const speeches = state ? state.room.speeches : [];
    while (list.children.length > speeches.length) list.lastChild.remove();
    speeches.forEach((s, i) => {
      let li = list.children[i];
      if (!li) {
        li = document.createElement('li');
        for (const c of ['unit', 'name', 'time']) {
          const span = document.createElement('span');
          span.className = c;
          li.append(span);
        }
        list.append(li);
      }
      li.className = s.level;
      li.dataset.unit = String(s.unit);
      li.children[0].textContent = l.unit(s.unit);
      li.children[1].textContent = s.name || '';
      li.children[2].textContent = clockText(s.seconds);
    });
    $('nobody').hidden = speeches.length > 0;
    setText('nobody', l.nobody);
  }

  // A line in the page's language: the console's own text when the page speaks the
  // console's language, else the same line made from its values.
  function statusText(status) {
    if (language() === consoleLanguage || status.kind === 'none') return status.text;
    const l = t();
    if (status.kind === 'countdown') return l.countdown(status.seconds);
    if (status.kind === 'timeUp') return l.timeUp;
    if (status.kind === 'prompt') return l.prompts[status.mode] || status.text;
    return status.text;
  }

  function resultText(result) {
    if (!result) return '';
    if (language() === consoleLanguage) return result.text;
    const parts = result.labels.map((label, i) => `${label}:${result.counts[i]}`);
    parts.push(`${t().not}:${result.counts[3]}`);
    return parts.join('  ');
  }

  function pointLabel(points, i) {
    return i === 3 && language() !== consoleLanguage ? t().not : points[i].label;
  }

  function svg(name, attributes) {
    const e = document.createElementNS(svgNs, name);
    for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, String(v));
    return e;
  }

  function drawChart(chart) {
    const box = $('chart');
    box.replaceChildren();
    const values = chart.points.map((p) => Math.max(0, p.value));
    const total = values.reduce((a, b) => a + b, 0);
    if (chart.kind === 'bar') {
      const most = Math.max(1, ...values);
      const width = 400 / values.length;
      values.forEach((v, i) => {
        const h = Math.round((v / most) * 200);
        box.append(svg('rect', { x: i * width + width * 0.2, y: 230 - h, width: width * 0.6, height: Math.max(h, 1), fill: colours[i] }));
        const label = svg('text', { x: i * width + width / 2, y: 222 - h, 'text-anchor': 'middle' });
        label.textContent = String(v);
        box.append(label);
      });
      box.append(svg('line', { x1: 0, y1: 230.5, x2: 400, y2: 230.5, stroke: '#b8c4d6' }));
    } else if (total === 0) {
      box.append(svg('circle', { cx: 200, cy: 130, r: 110, fill: 'none', stroke: '#b8c4d6', 'stroke-width': 2 }));
    } else {
      let angle = -Math.PI / 2;
      values.forEach((v, i) => {
        if (v === 0) return;
        if (v === total) {
          box.append(svg('circle', { cx: 200, cy: 130, r: 110, fill: colours[i] }));
          return;
        }
        const next = angle + (v / total) * 2 * Math.PI;
        const large = next - angle > Math.PI ? 1 : 0;
        const x1 = 200 + 110 * Math.cos(angle);
        const y1 = 130 + 110 * Math.sin(angle);
        const x2 = 200 + 110 * Math.cos(next);
        const y2 = 130 + 110 * Math.sin(next);
        box.append(svg('path', { d: `M200 130 L${x1} ${y1} A110 110 0 ${large} 1 ${x2} ${y2} Z`, fill: colours[i] }));
        angle = next;
      });
    }
    const legend = $('legend');
    legend.replaceChildren();
    chart.points.forEach((p, i) => {
      const li = document.createElement('li');
      const swatch = document.createElement('span');
      swatch.className = 'swatch';
      li.append(swatch, `${pointLabel(chart.points, i)}: ${p.value}`);
      legend.append(li);
    });
  }

  let drawn = '';
  function renderProjection() {
    const l = t();
    const p = state ? state.projection : { shown: false };
    $('not-projected').hidden = p.shown;
    $('projected').hidden = !p.shown;
    setText('not-projected', l.notProjected);
    if (!p.shown) return;
    setText('vote-title', p.title);
    setText('result-line', resultText(p.result));
    const decision = $('decision-line');
    decision.hidden = !p.decision;
    decision.className = p.decision ? p.decision.outcome : '';
    setText('decision-line', p.decision ? p.decision.text[language()] : '');
    setText('status-line', statusText(p.status));
    setText('chart-title', language() === consoleLanguage ? p.chart.title : l.chartTitle);
    const key = JSON.stringify([p.chart, language()]);
    if (key !== drawn) {
      drawn = key;
      drawChart(p.chart);
    }
    setText('clock-line', consoleClock());
  }

  function render() {
    renderChrome();
    renderRoom();
    renderProjection();
  }

  function apply(change) {
    if (change.speeches) {
      for (const s of change.speeches) {
        const i = state.room.speeches.findIndex((o) => o.unit === s.unit);
        if (!s.speaking) {
          if (i >= 0) state.room.speeches.splice(i, 1);
        } else if (i >= 0) {
          state.room.speeches[i] = s;
        } else {
          state.room.speeches.push(s);
        }
      }
    }
    if (change.limit !== undefined) state.room.limit = change.limit;
    if (change.projection) state.projection = change.projection;
  }

  function receive(message) {
    if (!message || message.v !== 1) return;
    if (message.type === 'snapshot') {
      state = { room: message.room, projection: message.projection };
      consoleLanguage = message.language === 'en' ? 'en' : 'zh';
    } else if (message.type === 'change') {
      if (!state) return;
      apply(message);
    } else {
      return;
    }
    clockOffset = message.now - Date.now();
    zoneSeconds = message.zone || 0;
    render();
  }

  async function fetchState() {
    try {
      const r = await fetch(query('/api/state'), { cache: 'no-store', credentials: 'omit' });
      if (r.ok) receive(await r.json());
      return r.status;
    } catch (e) {
      return 0;
    }
  }

  function stopPolling() {
    if (pollTimer) clearInterval(pollTimer);
    pollTimer = 0;
  }

  // Why the stream ended decides what the page does: a changed key ends it for good; a full
  // display (the stream refused, the state still served, as behind a proxy) is followed by
  // asking for the state every two seconds; a lost connection is tried again.
  async function closed() {
    socket = null;
    if (stopped) return;
    const status = await fetchState();
    if (status === 403) {
      stopped = true;
      stopPolling();
      notice(t().keyChanged);
      return;
    }
    if (status === 200) {
      notice('');
      if (!pollTimer) pollTimer = setInterval(fetchState, 2000);
    } else {
      notice(status === 503 ? t().full : t().lost);
    }
    setTimeout(connect, retryMs);
    retryMs = Math.min(retryMs * 2, 30000);
  }

  function connect() {
    if (stopped || socket) return;
    const scheme = location.protocol === 'https:' ? 'wss' : 'ws';
    socket = new WebSocket(`${scheme}://${location.host}${query('/api/events')}`);
    socket.onopen = () => {
      retryMs = 1000;
      stopPolling();
      notice('');
    };
    socket.onmessage = (e) => {
      let m = null;
      try {
        m = JSON.parse(e.data);
      } catch (err) {
        return;
      }
      receive(m);
    };
    socket.onclose = closed;
  }

  function choose(next) {
    view = next;
    const p = new URLSearchParams(location.search);
    p.set('view', view);
    history.replaceState(null, '', `?${p}`);
    render();
  }

  $('show-room').addEventListener('click', () => choose('room'));
  $('show-projection').addEventListener('click', () => choose('projection'));
  $('language').addEventListener('click', () => {
    asked = language() === 'zh' ? 'en' : 'zh';
    const p = new URLSearchParams(location.search);
    p.set('lang', asked);
    history.replaceState(null, '', `?${p}`);
    drawn = '';
    render();
  });
  setInterval(() => {
    if (state && state.projection.shown) setText('clock-line', consoleClock());
  }, 1000);
  render();
  connect();
})();
