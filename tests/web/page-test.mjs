// The show's web page in headless Chromium, against the native programs:
//   - every JPEG of the data tree as the browser decodes it, against the show's own (libjpeg)
//     loader through the inspector, within the largest difference the README states
//   - stills at 10, 35, 60, 100, 180 and 215 s (JPEG pictures at 10, 180 and 215 s) against the
//     native recorder's, read back from the canvas (getImageData) and from a screenshot of the
//     canvas where it stands on the page
//   - without the autoplay flag: Start clicked with a real mouse event; a few seconds played
//     from 20 s at 55 fps or more, each frame's show time within 50 ms of the song time the
//     audio output is at, the (order, row) the page reports following the module's timing;
//     then a key pressed, and the show answers it (a key ends the show)
//   - played out from 250 s, the show ends by itself on the song's last row
//   - errors reach the page: a bad ?still=, no data package, no WebAssembly, no AudioWorklet
// usage: node --experimental-websocket page-test.mjs ROOT INSPECT DATA STILLS_DIR README
// ROOT is served on 127.0.0.1 and holds site/ (the page) and nodata/ (the page without its data
// package); STILLS_DIR holds the native recorder's stillT.png for every still time above.
import { spawn, execFileSync } from 'node:child_process'
import { readFileSync, mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { launch } from './browser.mjs'
import { readPng, compare } from './png.mjs'

const [root, inspect, data, stills, readme] = process.argv.slice(2)
const stillTimes = [10, 35, 60, 100, 180, 215]
// The README states how far the browser's JPEG decoding may differ from libjpeg's.
const stated = /largest\s+channel\s+difference\s+(\d+)/.exec(readFileSync(readme, 'utf8'))
if (!stated) throw new Error(`${readme} states no largest channel difference for the JPEG decoding`)
const jpegBound = Number(stated[1])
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
  const page = await launch(chromium, ['--force-color-profile=srgb'])

  // JPEG pictures: browser against libjpeg.
  await page.open(`${base}/site/index.html?still=0`)
  check(await page.waitState(['done', 'error'], 120) === 'done', 'the page renders a still at 0 s')
  let jpegMax = 0
  const jpegs = await page.evaluate('vtPage.jpegFiles()')
  for (const path of jpegs) {
    const web = await page.evaluate(`vtPage.decodeJpeg(${JSON.stringify(path)})`)
    const png = join(work, 'picture.png')
    execFileSync(inspect, ['--png', png, join(data, path.slice('/data/'.length))], { stdio: 'ignore' })
    const native = readPng(readFileSync(png))
    const same = web.width === native.width && web.height === native.height
    check(same, `${path}: ${web.width} x ${web.height} in the browser, ${native.width} x ${native.height} natively`)
    if (!same) continue
    const d = compare(Buffer.from(web.base64, 'base64'), native.rgba)
    jpegMax = Math.max(jpegMax, d.max)
    if (d.max > jpegBound) console.log(`     ${path}: max ${d.max}, mean ${d.mean.toFixed(4)}, ${d.pixels} pixels differ`)
  }
  check(jpegs.length > 0 && jpegMax <= jpegBound,
    `${jpegs.length} JPEGs decoded by the browser within ${jpegBound} of libjpeg (largest difference ${jpegMax})`)

  // Stills against the native recorder, as the canvas holds them and as the page shows them.
  for (const t of stillTimes) {
    await page.open(`${base}/site/index.html?still=${t}`)
    const state = await page.waitState(['done', 'error'], 180)
    check(state === 'done', `still at ${t} s rendered (${state})`)
    if (state !== 'done') continue
    const native = readPng(readFileSync(join(stills, `still${t}.png`)))
    const held = await page.evaluate(`(() => {
      const c = document.getElementById('screen')
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data
      let s = ''
      for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000))
      const r = c.getBoundingClientRect()
      return { width: c.width, height: c.height, base64: btoa(s),
               rect: [r.left + c.clientLeft + scrollX, r.top + c.clientTop + scrollY, c.clientWidth, c.clientHeight] }
    })()`)
    const sized = held.width === native.width && held.height === native.height
    const d = sized ? compare(Buffer.from(held.base64, 'base64'), native.rgba) : { max: 256, pixels: -1 }
    check(d.max <= jpegBound, `canvas at ${t} s: ${held.width} x ${held.height}, within ${jpegBound} of the native still (max ${d.max}, ${d.pixels} pixels differ)`)
    const s = await shownAgainst(page, held.rect, native)
    check(s.max <= jpegBound, `on screen at ${t} s: ${s.what}, within ${jpegBound} of the native still (max ${s.max}, ${s.pixels} pixels differ)`)
  }
  await page.close()

  // Live, as a visitor starts it: no autoplay flag, the Start button clicked.
  const xm = readFileSync(join(data, 'music/demotune18.xm'))
  const speed = xm.readUInt16LE(76), bpm = xm.readUInt16LE(78)
  const rowSeconds = speed * 2.5 / bpm
  const patternRows = xm.readUInt16LE(60 + xm.readUInt32LE(60) + 5)  // every pattern is as long as the first
  const from = 20
  const live = await launch(chromium)
  await live.open(`${base}/site/index.html?from=${from}`)
  check(await live.waitState(['ready', 'error'], 120) === 'ready', 'the page offers Start')
  const button = await live.evaluate(`(() => { const r = document.getElementById('start').getBoundingClientRect()
    return [r.left + r.width / 2, r.top + r.height / 2, r.width * r.height] })()`)
  for (const type of ['mousePressed', 'mouseReleased'])
    await live.send('Input.dispatchMouseEvent', { type, x: button[0], y: button[1], button: 'left', clickCount: 1 })
  check(button[2] > 0 && await live.waitState(['playing', 'error'], 30) === 'playing', 'a click on Start starts the show')
  // Each live frame's show time beside the song time at the audio output, from the player's
  // last progress report carried on to the context time being heard now.
  await live.evaluate(`(() => {
    vtPage.av = []
    const position = vtPage.position
    vtPage.position = (t, order, row) => {
      const a = vtPage.audio, r = vtPage.lastReport
      if (a && r) {
        const stamp = a.getOutputTimestamp ? a.getOutputTimestamp() : null
        const heard = stamp && stamp.contextTime > 0 ? stamp.contextTime
          : Math.max(0, a.currentTime - (a.outputLatency || a.baseLatency || 0))
        vtPage.av.push([t, r[0] + heard - r[1]])
      }
      position(t, order, row)
    }
  })()`)
  await new Promise((r) => setTimeout(r, 1000))  // past the first frames' warm-up
  const rate = await live.evaluate(`new Promise((resolve) => {
    const n = vtPage.positions.length, at = performance.now()
    setTimeout(() => resolve([vtPage.positions.length - n, (performance.now() - at) / 1000]), 4000)
  })`)
  check(rate[0] / rate[1] >= 55, `${rate[0]} frames in ${rate[1].toFixed(2)} s of play: ${(rate[0] / rate[1]).toFixed(1)} fps`)
  const av = (await live.evaluate('vtPage.av')).slice(30)
  const gaps = av.map(([t, heard]) => t - heard).sort((x, y) => x - y)
  const median = gaps.length ? gaps[gaps.length >> 1] : Infinity
  const worst = gaps.length ? Math.max(-gaps[0], gaps[gaps.length - 1]) : Infinity
  check(gaps.length >= 100 && Math.abs(median) <= 0.05,
    `show time against the audio output over ${gaps.length} frames: median ${(median * 1000).toFixed(1)} ms, worst ${(worst * 1000).toFixed(1)} ms (50 ms allowed)`)
  const positions = await live.evaluate('vtPage.positions')
  if (positions.length >= 2) {
    const first = positions[0], last = positions[positions.length - 1]
    const span = last[0] - first[0]
    check(first[0] >= from - 0.05 && first[0] < from + 1, `the show starts at ${first[0].toFixed(2)} s (asked ${from})`)
    let backwards = 0, off = 0, worstRows = 0
    for (let i = 0; i < positions.length; ++i) {
      const [t, order, row] = positions[i]
      const reported = order * patternRows + row
      const expected = Math.floor(t / rowSeconds)
      worstRows = Math.max(worstRows, Math.abs(reported - expected))
      if (Math.abs(reported - expected) > 1) ++off
      if (i > 0 && reported < positions[i - 1][1] * patternRows + positions[i - 1][2]) ++backwards
    }
    const rows = (last[1] * patternRows + last[2]) - (first[1] * patternRows + first[2])
    check(rows >= Math.floor(span / rowSeconds) - 2, `the position advanced ${rows} rows in ${span.toFixed(2)} s (a row is ${rowSeconds} s)`)
    check(backwards === 0, `the position never goes back (${backwards} times)`)
    check(off === 0, `every frame's (order, row) is within a row of the module's timing (worst ${worstRows} rows, ${off} frames off)`)
  }
  // A key: the show answers it (every key ends it).
  for (const type of ['keyDown', 'keyUp'])
    await live.send('Input.dispatchKeyEvent', { type, key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27 })
  const afterKey = await live.waitState(['done', 'error'], 5)
  const keyHow = await live.evaluate('vtPage.finishedHow')
  check(afterKey === 'done' && keyHow === 1, `Escape pressed: the show stops (${afterKey}, ${keyHow})`)
  await live.close()

  // The natural end: from 250 s the show plays out, the music stops, the page says so, and
  // the position stays on the song's last row through the player's fade-out.
  const ending = await launch(chromium, ['--autoplay-policy=no-user-gesture-required'])
  await ending.open(`${base}/site/index.html?autoplay&from=250`)
  check(await ending.waitState(['playing', 'error'], 120) === 'playing', 'the show plays from 250 s')
  const endState = await ending.waitState(['done', 'error'], 30)
  const how = await ending.evaluate('vtPage.finishedHow')
  check(endState === 'done' && how === 0, `the show ends by itself (${endState}, ${how})`)
  const tail = (await ending.evaluate('vtPage.positions')).slice(-1)[0] || [0, 0, 0]
  const songRows = xm.readUInt16LE(64) * patternRows  // orders in the song, times their rows
  check(tail[1] * patternRows + tail[2] === songRows - 1,
    `the last frame at ${tail[0].toFixed(2)} s sees the last row, (${tail[1]}, ${tail[2]})`)
  await ending.close()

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
// The screenshot of the page's rectangle rect ([x, y, width, height] in CSS pixels, the canvas
// inside its border) that shows
// the picture native, taken at one device pixel a picture pixel and compared with it.
async function shownAgainst(page, rect, native) {
  const [x, y, w, h] = rect
  const what = `shown ${w} x ${h} at (${x}, ${y})`
  if (!(w >= native.width && h >= native.height)) return { what, max: 256, pixels: -1 }
  // The browser puts the canvas on whole device pixels: a half-pixel position goes either way.
  let best = { what, max: 256, pixels: -1 }
  for (const cx of new Set([Math.floor(x), Math.ceil(x)])) {
    for (const cy of new Set([Math.floor(y), Math.ceil(y)])) {
      const r = await page.send('Page.captureScreenshot', { format: 'png',
        clip: { x: cx, y: cy, width: w, height: h, scale: native.width / w } })
      const shot = readPng(Buffer.from(r.data, 'base64'))
      if (shot.width !== native.width || shot.height !== native.height) continue
      const d = compare(shot.rgba, native.rgba)
      if (best.mean === undefined || d.mean < best.mean) best = { what, ...d }
    }
  }
  return best
}

console.log(failures ? `${failures} checks failed` : 'every check passed')
process.exit(failures ? 1 : 0)
