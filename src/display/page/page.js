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
      plan: '座位图', speakers: '发言名单', nextTitle: '下一位', noFloor: '现在没有人发言',
      kinds: { reply: '回应', pointOfOrder: '程序问题' },
      organization: (o) => `（${o}）`,
      signIn: (n, m) => `签到：${n}　未签到：${m}`,
      planKey: ['话筒开启', '接近时限', '已到时限', '已签到', '已表决', '所按的键（仅记名表决）'],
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
      plan: 'Seat plan', speakers: 'Speakers list', nextTitle: 'Next', noFloor: 'Nobody has the floor',
      kinds: { reply: 'reply', pointOfOrder: 'point of order' },
      organization: (o) => ` (${o})`,
      signIn: (n, m) => `Attendance：${n}　No attendance：${m}`,
      planKey: ['Microphone on', 'Near the limit', 'At the limit', 'Signed in', 'Has voted',
        'Key pressed (named ballot only)'],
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
    const speakers = state ? state.speakers : null;
    $('floor-box').hidden = !speakers;
    setText('floor-heading', l.speakers);
    if (speakers) renderSpeakers($('floor-box'), speakers);
    renderPlan();
  }

  // The speakers board, as the projection window draws it: who has the floor with the clock
  // of the speech (amber in its warning, red in its last seconds), and the next names.
  function requestName(r) {
    const l = t();
    return r.name ? `${l.unit(r.unit)}  ${r.name}` : l.unit(r.unit);
  }

  function renderSpeakers(box, speakers) {
    const l = t();
    const part = (c) => box.querySelector(`.${c}`);
    const floor = speakers.floor;
    part('speaker').textContent = floor ? requestName(floor) : l.noFloor;
    part('organization').textContent = floor ? floor.organization : '';
    part('organization').hidden = !floor || !floor.organization;
    const countdown = part('countdown');
    countdown.textContent = floor ? clockText(floor.seconds) : '';
    countdown.hidden = !floor;
    countdown.className = `countdown ${floor ? floor.tone : ''}`;
    part('next-title').textContent = l.nextTitle;
    part('next-title').hidden = speakers.next.length === 0;
    const list = part('next');
    while (list.children.length > speakers.next.length) list.lastChild.remove();
    speakers.next.forEach((r, i) => {
      let li = list.children[i];
      if (!li) {
        li = document.createElement('li');
        list.append(li);
      }
      // The name, then in a quieter type its organization and a kind other than to speak.
      let more = r.organization ? l.organization(r.organization) : '';
      if (l.kinds[r.kind]) more += ` — ${l.kinds[r.kind]}`;
      const of = document.createElement('span');
      of.className = 'of';
      of.textContent = more;
      li.replaceChildren(requestName(r), of);
      li.dataset.unit = String(r.unit);
    });
  }

  // The seat plan, drawn here: each seat where the plan has it, in the console's colours, its
  // speech's time from the open microphones, the marks of sign-in and of the vote.
  const seatColours = {
    closed: ['#99b4d1', '#6f8fb5', '#10243e'],
    normal: ['#3fa34d', '#1e6b2a', '#ffffff'],
    warning: ['#f2a516', '#9a6100', '#2b1b00'],
    over: ['#d83a34', '#8a1510', '#ffffff'],
    offline: ['#2a3038', '#7c8796', '#aab4c0'],
  };
  let planDrawn = null;
  const seatParts = new Map();

  function planBounds(plan) {
    let x0 = Infinity;
    let y0 = Infinity;
    let x1 = -Infinity;
    let y1 = -Infinity;
    for (const s of plan.seats) {
      x0 = Math.min(x0, s.x);
      y0 = Math.min(y0, s.y);
      x1 = Math.max(x1, s.x + plan.seatWidth);
      y1 = Math.max(y1, s.y + plan.seatHeight);
    }
    return { x: x0, y: y0, width: x1 - x0, height: y1 - y0 };
  }

  function tickPath(x, y, d) {
    return `M${x + d * 0.24} ${y + d * 0.52} L${x + d * 0.43} ${y + d * 0.7} L${x + d * 0.77} ${y + d * 0.32}`;
  }

  function layOutPlan(plan) {
    const box = $('plan');
    box.replaceChildren();
    seatParts.clear();
    const b = planBounds(plan);
    const m = 8;
    box.setAttribute('viewBox', `${b.x - m} ${b.y - m} ${b.width + 2 * m} ${b.height + 2 * m}`);
    box.dataset.width = String(b.width + 2 * m);
    box.dataset.height = String(b.height + 2 * m);
    const w = plan.seatWidth;
    const h = plan.seatHeight;
    const defs = svg('defs', {});
    const clip = svg('clipPath', { id: 'seat-text' });
    clip.append(svg('rect', { x: 3, y: 0, width: w - 6, height: h }));
    defs.append(clip);
    box.append(defs);
    for (const s of plan.seats) {
      const g = svg('g', { transform: `translate(${s.x} ${s.y})` });
      g.dataset.address = String(s.address);
      const title = svg('title', {});
      const face = svg('rect', { x: 1.5, y: 1.5, width: w - 3, height: h - 3, rx: 5, 'stroke-width': 3 });
      const address = svg('text', { x: 7, y: 19.5, class: 'seat-address' });
      address.textContent = String(s.address);
      const name = svg('text', { x: 7, y: 36.5, class: 'seat-name', 'clip-path': 'url(#seat-text)' });
      const clock = svg('g', { class: 'seat-clock' });
      clock.append(svg('rect', { x: 5, y: h - 17, width: 42, height: 13, rx: 3 }));
      const clockText = svg('text', { x: 26, y: h - 6.5, 'text-anchor': 'middle' });
      clock.append(clockText);
      const signed = svg('g', { class: 'seat-signed' });
      const vote = svg('g', { class: 'seat-vote' });
      g.append(title, face, address, name, clock, signed, vote);
      box.append(g);
      seatParts.set(s.address, { g, title, face, name, clock, clockText, signed, vote, look: '' });
    }
  }

  function markSigned(g, x, y, d) {
    g.replaceChildren(svg('circle', { cx: x + d / 2, cy: y + d / 2, r: d / 2, fill: '#1e7b34', stroke: '#fff', 'stroke-width': 1.5 }),
      svg('path', { d: tickPath(x, y, d), fill: 'none', stroke: '#fff', 'stroke-width': d * 0.15, 'stroke-linecap': 'round', 'stroke-linejoin': 'round' }));
  }

  function markVote(g, x, y, d, key) {
    const fill = key >= 1 && key <= 3 ? colours[key - 1] : key >= 0 ? colours[3] : '#3b4a5c';
    g.replaceChildren(svg('rect', { x, y, width: d, height: d, rx: d * 0.18, fill, stroke: '#fff', 'stroke-width': 1.5 }));
    if (key < 0) {
      g.append(svg('path', { d: tickPath(x, y, d), fill: 'none', stroke: '#fff', 'stroke-width': d * 0.15, 'stroke-linecap': 'round', 'stroke-linejoin': 'round' }));
      return;
    }
    const text = svg('text', { x: x + d / 2, y: y + d * 0.78, 'text-anchor': 'middle', fill: '#fff', 'font-size': d * 0.8, 'font-weight': 'bold' });
    text.textContent = String(key);
    g.append(text);
  }

  function renderPlan() {
    const plan = state ? state.plan : null;
    $('plan-box').hidden = !plan;
    $('room').classList.toggle('with-plan', !!plan);
    if (!plan) {
      planDrawn = null;
      return;
    }
    const layout = JSON.stringify(plan.seats.map((s) => [s.address, s.x, s.y]));
    if (layout !== planDrawn) {
      planDrawn = layout;
      layOutPlan(plan);
      sizePlan();
      // A plan wider than its box opens at its middle.
      const room = $('plan-scroll');
      room.scrollLeft = (room.scrollWidth - room.clientWidth) / 2;
    }
    sizePlan();
    const times = new Map();
    for (const s of state.room.speeches) times.set(s.unit, s);
    const w = plan.seatWidth;
    for (const s of plan.seats) {
      const p = seatParts.get(s.address);
      if (!p) continue;
      const speech = times.get(s.address);
      const face = !s.online ? 'offline' : !s.open ? 'closed' : s.level;
      const key = s.key === undefined ? -1 : s.key;
      const look = JSON.stringify([face, s.name, speech ? speech.seconds : -1, s.signedIn, s.answered, key]);
      if (look === p.look) continue;
      p.look = look;
      const [fill, border, ink] = seatColours[face] || seatColours.closed;
      p.face.setAttribute('fill', fill);
      p.face.setAttribute('stroke', border);
      p.face.setAttribute('stroke-width', s.open ? 3 : 1.5);
      p.face.setAttribute('stroke-dasharray', s.online ? '' : '6 4');
      p.g.setAttribute('fill', ink);
      p.name.textContent = s.name || '';
      p.title.textContent = s.name ? `${s.address}  ${s.name}` : String(s.address);
      p.clock.style.display = speech ? '' : 'none';
      p.clockText.textContent = speech ? clockText(speech.seconds) : '';
      let right = w - 4.5;
      const d = 18;
      p.signed.replaceChildren();
      p.vote.replaceChildren();
      if (s.signedIn) {
        markSigned(p.signed, right - d, 4.5, d);
        right -= d + 2;
      }
      if (s.answered) markVote(p.vote, right - d, 4.5, d, key);
    }
    renderPlanKey();
  }

  // The plan fits its box; a plan too large for a phone keeps its seats large enough to read
  // (its names 11 pixels high at least) and scrolls instead.
  function sizePlan() {
    const box = $('plan');
    const room = $('plan-scroll');
    if (!planDrawn || room.clientWidth === 0) return;
    const width = Number(box.dataset.width);
    const height = Number(box.dataset.height);
    // Beside the column the plan fills its box; above it (a narrow or upright screen) it
    // takes the height it needs, up to most of the screen.
    const stacked = getComputedStyle($('room')).display !== 'grid';
    const most = stacked ? window.innerHeight * 0.62 : room.clientHeight;
    const fit = Math.min(room.clientWidth / width, most / height);
    // A plan of a few seats is drawn at most three times its size.
    const scale = Math.max(Math.min(fit, 3), 0.65);
    box.setAttribute('width', String(Math.floor(width * scale)));
    box.setAttribute('height', String(Math.floor(height * scale)));
  }

  let planKeyLanguage = '';
  function renderPlanKey() {
    if (planKeyLanguage === language()) return;
    planKeyLanguage = language();
    const list = $('plan-key');
    list.replaceChildren();
    const l = t();
    const swatch = (state) => {
      const e = document.createElement('span');
      e.className = 'swatch';
      e.style.background = seatColours[state][0];
      e.style.borderColor = seatColours[state][1];
      return e;
    };
    const mark = (draw) => {
      const e = svg('svg', { viewBox: '0 0 20 20', class: 'mark' });
      const g = svg('g', {});
      draw(g);
      e.append(g);
      return e;
    };
    const marks = [swatch('normal'), swatch('warning'), swatch('over'),
      mark((g) => markSigned(g, 1, 1, 18)), mark((g) => markVote(g, 1, 1, 18, -1)),
      mark((g) => markVote(g, 1, 1, 18, 1))];
    marks.forEach((m, i) => {
      const li = document.createElement('li');
      li.append(m, l.planKey[i]);
      list.append(li);
    });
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
    // The sign-in count tells no result: it stands whether the projection is shown or not.
    const signIn = state ? state.signIn : null;
    $('signin-line').hidden = !signIn;
    setText('signin-line', signIn ? l.signIn(signIn.signedIn, signIn.notSignedIn) : '');
    if (!p.shown) return;
    // The speakers board covers the chart, as on the projection window.
    const speakers = state.speakers;
    $('board').hidden = !speakers;
    $('chart-box').hidden = !!speakers;
    if (speakers) renderSpeakers($('board'), speakers);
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
    if (change.plan !== undefined) state.plan = change.plan;
    if (change.seats && state.plan) {
      for (const values of change.seats) {
        const seat = state.plan.seats.find((s) => s.address === values.address);
        if (!seat) continue;
        for (const [k, v] of Object.entries(values)) {
          if (v === null) delete seat[k];
          else seat[k] = v;
        }
      }
    }
    if (change.speakers !== undefined) state.speakers = change.speakers;
    if (change.signIn !== undefined) state.signIn = change.signIn;
  }

  function receive(message) {
    if (!message || message.v !== 1) return;
    if (message.type === 'snapshot') {
      state = {
        room: message.room,
        projection: message.projection,
        plan: message.plan || null,
        speakers: message.speakers || null,
        signIn: message.signIn || null,
      };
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
  new ResizeObserver(sizePlan).observe($('plan-scroll'));
  render();
  connect();
})();
