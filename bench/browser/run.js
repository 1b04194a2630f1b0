// Can a browser keep the display time? Headless Chromium presents words for 50 to 1000 ms on
// requestAnimationFrame (present.html), idle and with one CPU-bound process per core, and the
// shown time is taken twice: from the frames' own timestamps, and from the DevTools trace's
// drawn frames after each change. Beside it, the desktop runners' figures from runner_timing in
// the same run.
//
//   node run.js [--chromium PATH] [--repeats N] [--runner-timing PATH] [--runner-words N]
'use strict';
const puppeteer = require('puppeteer-core');
const { spawn, spawnSync } = require('child_process');
const os = require('os');
const path = require('path');

const option = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i >= 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
};
const chromium = option('--chromium', '/usr/bin/chromium');
const repeats = Number(option('--repeats', '30'));
const runnerTiming = option('--runner-timing', '');
const runnerWords = option('--runner-words', '6');
const targets = [50, 100, 250, 500, 1000];

// One busy process per core, as runner_timing loads the machine.
const cores = os.availableParallelism ? os.availableParallelism() : os.cpus().length;
function startLoad() {
  return Array.from({ length: cores },
                    () => spawn(process.execPath, ['-e', 'for (;;) {}'], { stdio: 'ignore' }));
}

function stats(errors, interval) {
  const sorted = errors.map(Math.abs).sort((a, b) => a - b);
  const signed = [...errors].sort((a, b) => a - b);
  const at = q => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * q))];
  return {
    median: signed[Math.floor(signed.length / 2)],
    p99: at(0.99),
    worst: sorted[sorted.length - 1],
    offByAFrame: sorted.filter(e => e > interval * 1.0001).length / sorted.length,
  };
}

// Shown time by the trace: the first drawn frame after the show mark to the first after the
// hide mark.
function traceDurations(trace) {
  const events = trace.traceEvents || [];
  const marks = new Map();
  const drawn = [];
  for (const e of events) {
    if (/^(show|hide)-\d+$/.test(e.name) && (e.ph === 'R' || e.ph === 'I' || e.ph === 'n' || e.ph === 'b'))
      marks.set(e.name, e.ts);
    else if (e.name === 'DrawFrame')
      drawn.push(e.ts);
  }
  drawn.sort((a, b) => a - b);
  const firstAfter = ts => drawn.find(d => d >= ts);
  const durations = new Map();
  for (const [name, ts] of marks) {
    if (!name.startsWith('show-')) continue;
    const index = Number(name.slice(5));
    const hide = marks.get(`hide-${index}`);
    const from = firstAfter(ts), to = hide !== undefined ? firstAfter(hide) : undefined;
    if (from !== undefined && to !== undefined) durations.set(index, (to - from) / 1000);
  }
  return { durations, drawnFrames: drawn.length };
}

async function measure(mode) {
  const load = mode === 'load' ? startLoad() : [];
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    // Nothing leaves this machine: no background services, no name lookups but loopback.
    args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update',
           '--disable-sync', '--no-first-run', '--no-pings', '--disable-domain-reliability',
           '--disable-client-side-phishing-detection', '--metrics-recording-only',
           '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1'],
  });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1024, height: 768 });
    await page.goto('file://' + path.join(__dirname, 'present.html'));
    await page.tracing.start({ categories: ['devtools.timeline', 'blink.user_timing',
                                            'disabled-by-default-devtools.timeline.frame'] });
    const run = await page.evaluate((t, r) => window.runTrials(t, r), targets, repeats);
    const trace = JSON.parse(new TextDecoder().decode(await page.tracing.stop()));
    const { durations, drawnFrames } = traceDurations(trace);
    const rows = targets.map(target => {
      const trials = run.results.filter(r => r.targetMs === target);
      const wanted = trials[0].frames * run.interval;
      const byFrames = stats(trials.map(r => r.shownMs - wanted), run.interval);
      const traced = trials.filter(r => durations.has(r.index));
      const byTrace = traced.length
        ? stats(traced.map(r => durations.get(r.index) - wanted), run.interval) : null;
      return { target, frames: trials[0].frames, byFrames, byTrace, traced: traced.length };
    });
    return { mode, interval: run.interval, rows, drawnFrames };
  } finally {
    await browser.close();
    load.forEach(p => p.kill());
  }
}

function print(m) {
  const f = v => (v === undefined || v === null ? '-' : v.toFixed(2));
  console.log(`\n${m.mode}: frame interval ${m.interval.toFixed(2)} ms, ${m.drawnFrames} drawn frames in the trace`);
  console.log('target ms frames | rAF: median  p99  worst  >1 frame | trace: median  p99  worst  >1 frame (n)');
  for (const r of m.rows) {
    const t = r.byTrace;
    console.log(`${String(r.target).padStart(9)} ${String(r.frames).padStart(6)} |` +
                ` ${f(r.byFrames.median).padStart(11)} ${f(r.byFrames.p99).padStart(5)} ${f(r.byFrames.worst).padStart(6)} ${(100 * r.byFrames.offByAFrame).toFixed(1).padStart(8)} % |` +
                (t ? ` ${f(t.median).padStart(13)} ${f(t.p99).padStart(5)} ${f(t.worst).padStart(6)} ${(100 * t.offByAFrame).toFixed(1).padStart(8)} % (${r.traced})`
                   : ' no drawn frames matched'));
  }
}

(async () => {
  console.log(`Chromium ${chromium}, ${repeats} presentations per display time, ${cores} cores`);
  for (const mode of ['idle', 'load']) print(await measure(mode));
  if (runnerTiming) {
    console.log('\nThe desktop runners in the same run (runner_timing):');
    // Its own output as it comes; Qt's offscreen notices on standard error are left out.
    spawnSync(runnerTiming, ['--modes', 'idle,load', '--words', runnerWords],
              { stdio: ['ignore', 'inherit', 'ignore'],
                env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' } });
  }
})().catch(e => { console.error(e); process.exit(1); });
