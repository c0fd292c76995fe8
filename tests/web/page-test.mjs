// The show's web page in headless Chromium, against the native programs:
//   - every JPEG of the data tree as the browser decodes it, against the show's own (libjpeg)
//     loader through the inspector: the difference is printed, and it bounds the stills below
//   - stills at 35 s (the title picture) and 100 s (particles, JPEG sprites) against the
//     native recorder's stills of the same times
//   - with autoplay allowed, a few seconds played from 20 s: the (order, row) the page reports
//     moves on with the show time as the module's speed and tempo say
//   - played out from 250 s, the show ends by itself on the song's last row
//   - errors reach the page: a bad ?still=, no data package, no WebAssembly, no AudioWorklet
// usage: node --experimental-websocket page-test.mjs ROOT INSPECT DATA STILLS_DIR
// ROOT is served on 127.0.0.1 and holds site/ (the page) and nodata/ (the page without its data
// package); STILLS_DIR holds the native recorder's still35.png and still100.png.
import { spawn, execFileSync } from 'node:child_process'
import { readFileSync, mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { launch } from './browser.mjs'
import { readPng, compare } from './png.mjs'

const [root, inspect, data, stills] = process.argv.slice(2)
const chromium = process.env.VT_CHROMIUM || 'chromium'
let failures = 0
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`)
  if (!ok) ++failures
}

// A static server over ROOT on a free port.
const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', root],
  { stdio: ['ignore', 'pipe', 'ignore'] })
const port = await new Promise((resolve, reject) => {
  let out = ''
  server.stdout.on('data', (d) => { out += d; const m = /port (\d+)/.exec(out); if (m) resolve(m[1]) })
  server.on('exit', () => reject(new Error('the HTTP server did not start')))
})
const base = `http://127.0.0.1:${port}`
const work = mkdtempSync(join(tmpdir(), 'vt-web-test-'))

try {
  const page = await launch(chromium, ['--autoplay-policy=no-user-gesture-required'])

  // JPEG pictures: browser against libjpeg.
  await page.open(`${base}/site/index.html?still=0`)
  check(await page.waitState(['done', 'error'], 120) === 'done', 'the page renders a still at 0 s')
  let jpegMax = 0
  for (const path of await page.evaluate('vtPage.jpegFiles()')) {
    const web = await page.evaluate(`vtPage.decodeJpeg(${JSON.stringify(path)})`)
    const png = join(work, 'picture.png')
    execFileSync(inspect, ['--png', png, join(data, path.slice('/data/'.length))], { stdio: 'ignore' })
    const native = readPng(readFileSync(png))
    const same = web.width === native.width && web.height === native.height
    check(same, `${path}: ${web.width} x ${web.height} in the browser, ${native.width} x ${native.height} natively`)
    if (!same) continue
    const d = compare(Buffer.from(web.base64, 'base64'), native.rgba)
    console.log(`     browser against libjpeg: max ${d.max}, mean ${d.mean.toFixed(4)}, ${d.pixels} pixels differ`)
    jpegMax = Math.max(jpegMax, d.max)
  }

  // Stills against the native recorder.
  for (const [t, tolerance, what] of [[35, 0, 'exactly'], [100, jpegMax, `within ${jpegMax}`]]) {
    await page.open(`${base}/site/index.html?still=${t}`)
    const state = await page.waitState(['done', 'error'], 180)
    check(state === 'done', `still at ${t} s rendered (${state})`)
    if (state !== 'done') continue
    const web = Buffer.from(await page.evaluate('vtPage.frameBase64()'), 'base64')
    const native = readPng(readFileSync(join(stills, `still${t}.png`)))
    const d = web.length === native.rgba.length ? compare(web, native.rgba) : { max: 256, mean: 0, pixels: -1 }
    check(d.max <= tolerance, `still at ${t} s matches the native one ${what} (max ${d.max}, ${d.pixels} pixels differ)`)
  }

  // Live: the music's position follows the show time.
  const xm = readFileSync(join(data, 'music/demotune18.xm'))
  const speed = xm.readUInt16LE(76), bpm = xm.readUInt16LE(78)
  const rowSeconds = speed * 2.5 / bpm
  const patternRows = xm.readUInt16LE(60 + xm.readUInt32LE(60) + 5)  // every pattern is as long as the first
  const from = 20
  await page.open(`${base}/site/index.html?autoplay&from=${from}`)
  check(await page.waitState(['playing', 'error'], 120) === 'playing', 'the show starts playing without a click')
  const wallStart = Date.now()
  await new Promise((r) => setTimeout(r, 5000))
  const positions = await page.evaluate('vtPage.positions')
  const wall = (Date.now() - wallStart) / 1000
  check(positions.length >= 60, `${positions.length} live frames in ${wall.toFixed(1)} s`)
  if (positions.length >= 2) {
    const first = positions[0], last = positions[positions.length - 1]
    const span = last[0] - first[0]
    check(first[0] >= from - 0.05 && first[0] < from + 1, `the show starts at ${first[0].toFixed(2)} s (asked ${from})`)
    check(span > 0.5 * wall && span < 1.2 * wall, `show time ran ${span.toFixed(2)} s in ${wall.toFixed(1)} s of wall time`)
    let backwards = 0, off = 0, worst = 0
    for (let i = 0; i < positions.length; ++i) {
      const [t, order, row] = positions[i]
      const reported = order * patternRows + row
      const expected = Math.floor(t / rowSeconds)
      worst = Math.max(worst, Math.abs(reported - expected))
      if (Math.abs(reported - expected) > 1) ++off
      if (i > 0 && reported < positions[i - 1][1] * patternRows + positions[i - 1][2]) ++backwards
    }
    const rows = (last[1] * patternRows + last[2]) - (first[1] * patternRows + first[2])
    check(rows >= Math.floor(span / rowSeconds) - 2, `the position advanced ${rows} rows in ${span.toFixed(2)} s (a row is ${rowSeconds} s)`)
    check(backwards === 0, `the position never goes back (${backwards} times)`)
    check(off === 0, `every frame's (order, row) is within a row of the module's timing (worst ${worst} rows, ${off} frames off)`)
  }

  // The natural end: from 250 s the show plays out, the music stops, the page says so, and
  // the position stays on the song's last row through the player's fade-out.
  await page.open(`${base}/site/index.html?autoplay&from=250`)
  check(await page.waitState(['playing', 'error'], 120) === 'playing', 'the show plays from 250 s')
  const endState = await page.waitState(['done', 'error'], 30)
  const how = await page.evaluate('vtPage.finishedHow')
  check(endState === 'done' && how === 0, `the show ends by itself (${endState}, ${how})`)
  const tail = (await page.evaluate('vtPage.positions')).slice(-1)[0] || [0, 0, 0]
  const songRows = xm.readUInt16LE(64) * patternRows  // orders in the song, times their rows
  check(tail[1] * patternRows + tail[2] === songRows - 1,
    `the last frame at ${tail[0].toFixed(2)} s sees the last row, (${tail[1]}, ${tail[2]})`)
  await page.close()

  // Errors shown on the page.
  const cases = [
    { url: '/site/index.html?still=abc', expect: /\?still= wants seconds/, what: 'a bad still time' },
    { url: '/nodata/index.html?still=1', expect: /data package could not be loaded/, what: 'no data package' },
    { url: '/site/index.html?still=1', before: 'delete window.WebAssembly', expect: /no WebAssembly/, what: 'no WebAssembly' },
    { url: '/site/index.html?autoplay', before: 'delete window.AudioWorkletNode', expect: /no AudioWorklet/, what: 'no AudioWorklet' },
  ]
  for (const c of cases) {
    const p = await launch(chromium, ['--autoplay-policy=no-user-gesture-required'])
    if (c.before) { await p.send('Page.enable'); await p.send('Page.addScriptToEvaluateOnNewDocument', { source: c.before }) }
    await p.open(base + c.url)
    const state = await p.waitState(['error', 'done', 'playing'], 60)
    const shown = await p.evaluate('document.getElementById("error").hidden ? "" : document.getElementById("error").textContent')
    check(state === "error" && c.expect.test(shown), `${c.what}: the page says "${shown}"`)
    await p.close()
  }
} finally {
  server.kill()
  rmSync(work, { recursive: true, force: true })
}
console.log(failures ? `${failures} checks failed` : 'every check passed')
process.exit(failures ? 1 : 0)
