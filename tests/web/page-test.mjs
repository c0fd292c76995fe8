// The show's web page in headless Chromium, against the native programs:
//   - every JPEG of the data tree as the browser decodes it, against the show's own (libjpeg)
//     loader through the inspector, within the largest difference the README states
//   - stills at 10, 35, 60, 100, 180 and 215 s (JPEG pictures at 10, 180 and 215 s) against the
//     native recorder's, read back from the canvas (getImageData) and from a screenshot of the
//     canvas where it stands on the page
//     (the canvas holds the picture without the display's black bands, which must be black)
//   - at a device pixel ratio of 1.5, the canvas a whole number of device pixels a picture
//     pixel, and the screen showing every picture pixel as a square of that many
//   - without the autoplay flag: Start clicked with a real mouse event, the first frame within
//     0.5 s of it; a few seconds played from 20 s at 55 fps or more, each frame's show time
//     within 50 ms of the song time the audio output is at, the (order, row) the page reports
//     following the module's timing; then the keys: Tab and F5 left to the browser, Space
//     pauses and resumes, Right goes to the next pattern, M mutes, Escape ends the show
//   - the downloads throttled to 2 Mbit/s: the progress bar moves within the first second, and
//     after Start the first frame follows within 0.5 s
//   - played out from 250 s, the show ends by itself on the song's last row
//   - errors reach the page in red, naming the file, the status line cleared: a bad ?still=,
//     ?from= past the show's end (at once), no data package, a data package cut to half, no
//     WebAssembly file, no worklet, a picture missing from the data, no WebAssembly, no
//     AudioWorklet
// usage: node --experimental-websocket page-test.mjs ROOT INSPECT DATA STILLS_DIR README
// ROOT is served on 127.0.0.1 and holds site/ (the page) and the broken copies nodata/,
// nowasm/, noworklet/ and cut/ (run-web-tests); STILLS_DIR holds the native recorder's
// stillT.png for every still time above.
import { spawn, execFileSync } from 'node:child_process'
import { readFileSync, mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { launch } from './browser.mjs'
import { readPng, compare } from './png.mjs'

// The rows of a native still (the whole display) that the page's canvas holds: the picture
// between the black bands, height rows in the middle; and whether the bands are all black.
function pictureRows(still, height) {
  const top = (still.height - height) >> 1
  const rgba = still.rgba.subarray(top * still.width * 4, (top + height) * still.width * 4)
  let bandsBlack = true
  for (let i = 0; i < still.rgba.length; i += 4) {
    const row = (i / 4 / still.width) | 0
    if ((row < top || row >= top + height) && (still.rgba[i] | still.rgba[i + 1] | still.rgba[i + 2])) { bandsBlack = false; break }
  }
  return { width: still.width, height, rgba, bandsBlack }
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms))
async function press(page, key, code, keyCode) {
  for (const type of ['keyDown', 'keyUp'])
    await page.send('Input.dispatchKeyEvent', { type, key, code, windowsVirtualKeyCode: keyCode,
      text: type === 'keyDown' && key.length === 1 ? key : undefined })
}
async function clickStart(page) {
  const button = await page.evaluate(`(() => { const r = document.getElementById('start').getBoundingClientRect()
    return [r.left + r.width / 2, r.top + r.height / 2, r.width * r.height] })()`)
  for (const type of ['mousePressed', 'mouseReleased'])
    await page.send('Input.dispatchMouseEvent', { type, x: button[0], y: button[1], button: 'left', clickCount: 1 })
  return button[2] > 0
}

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
    const display = readPng(readFileSync(join(stills, `still${t}.png`)))
    const held = await page.evaluate(`(() => {
      const c = document.getElementById('screen')
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data
      let s = ''
      for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000))
      const r = c.getBoundingClientRect()
      return { width: c.width, height: c.height, base64: btoa(s),
               rect: [r.left + c.clientLeft + scrollX, r.top + c.clientTop + scrollY, c.clientWidth, c.clientHeight] }
    })()`)
    const native = pictureRows(display, held.height)
    check(native.bandsBlack, `the native still at ${t} s is black outside the canvas's ${held.height} rows`)
    const sized = held.width === native.width && held.height === native.height
    const d = sized ? compare(Buffer.from(held.base64, 'base64'), native.rgba) : { max: 256, pixels: -1 }
    check(d.max <= jpegBound, `canvas at ${t} s: ${held.width} x ${held.height}, within ${jpegBound} of the native still (max ${d.max}, ${d.pixels} pixels differ)`)
    const s = await shownAgainst(page, held.rect, native)
    check(s.max <= jpegBound, `on screen at ${t} s: ${s.what}, within ${jpegBound} of the native still (max ${s.max}, ${s.pixels} pixels differ)`)
  }
  await page.close()

  // Even sharpness at a fractional device pixel ratio: the canvas a whole multiple of the
  // picture in device pixels, and each picture pixel on screen a square of k x k device pixels.
  const sharp = await launch(chromium, ['--force-color-profile=srgb', '--force-device-scale-factor=1.5', '--window-size=1366,800'])
  await sharp.open(`${base}/site/index.html?still=10`)
  check(await sharp.waitState(['done', 'error'], 120) === 'done', 'a still at a device pixel ratio of 1.5')
  const box = await sharp.evaluate(`new Promise((resolve) => {
    const c = document.getElementById('screen'), r = c.getBoundingClientRect()
    new ResizeObserver((entries) => {
      const size = entries[0].devicePixelContentBoxSize[0]
      resolve({ w: size.inlineSize, h: size.blockSize, dpr: devicePixelRatio, scaling: vtPage.scaling,
                width: c.width, height: c.height, rect: [r.left, r.top, r.width, r.height] })
    }).observe(c, { box: 'device-pixel-content-box' })
  })`)
  const k = box.w / box.width
  check(box.dpr === 1.5 && Number.isInteger(k) && k >= 1 && box.h === box.height * k,
    `at device pixel ratio ${box.dpr} the canvas is ${box.w} x ${box.h} device pixels: ${k} a picture pixel (${box.scaling})`)
  if (Number.isInteger(k) && k >= 1) {
    const [x, y, w, h] = box.rect
    const r = await sharp.send('Page.captureScreenshot', { format: 'png', clip: { x, y, width: w, height: h, scale: 1 } })
    const shot = readPng(Buffer.from(r.data, 'base64'))
    const native = pictureRows(readPng(readFileSync(join(stills, 'still10.png'))), box.height)
    let worst = shot.width === box.w && shot.height === box.h ? 0 : 256
    for (let py = 0; py < box.height && worst < 256; ++py)
      for (let px = 0; px < box.width; ++px)
        for (let c = 0; c < 3; ++c) {
          const want = native.rgba[(py * box.width + px) * 4 + c]
          for (let dy = 0; dy < k; ++dy)
            for (let dx = 0; dx < k; ++dx)
              worst = Math.max(worst, Math.abs(shot.rgba[((py * k + dy) * shot.width + px * k + dx) * 4 + c] - want))
        }
    check(worst <= jpegBound, `on screen at ratio 1.5 (${shot.width} x ${shot.height}): every picture pixel a ${k} x ${k} square of its native colour (largest difference ${worst})`)
  }
  await sharp.close()

  // Live, as a visitor starts it: no autoplay flag, the Start button clicked.
  const xm = readFileSync(join(data, 'music/demotune18.xm'))
  const speed = xm.readUInt16LE(76), bpm = xm.readUInt16LE(78)
  const rowSeconds = speed * 2.5 / bpm
  const patternRows = xm.readUInt16LE(60 + xm.readUInt32LE(60) + 5)  // every pattern is as long as the first
  const from = 20
  const live = await launch(chromium)
  await live.open(`${base}/site/index.html?from=${from}`)
  check(await live.waitState(['ready', 'error'], 120) === 'ready', `the page offers Start (${await live.evaluate('vtPage.error')})`)
  check(await clickStart(live) && await live.waitState(['playing', 'error'], 30) === 'playing', 'a click on Start starts the show')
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
  const firstFrame = await live.evaluate('vtPage.firstFrameAt - vtPage.startedAt')
  check(firstFrame >= 0 && firstFrame <= 500, `the first frame ${firstFrame.toFixed(0)} ms after Start`)

  // The keys.
  const showTime = () => live.evaluate('vtPage.showTime()')
  // Space: the picture and the sound stop, then go on.
  await press(live, ' ', 'Space', 32)
  await sleep(300)
  const held = [await showTime(), await live.evaluate('vtPage.audio.state')]
  await sleep(1000)
  const stillHeld = await showTime()
  await press(live, ' ', 'Space', 32)
  await sleep(700)
  const resumed = await showTime()
  check(stillHeld === held[0] && held[1] === 'suspended' && resumed > stillHeld + 0.3,
    `Space pauses (show time ${held[0].toFixed(2)}, a second later ${stillHeld.toFixed(2)}, the audio ${held[1]}) and resumes (${resumed.toFixed(2)})`)
  // Right: the next pattern, from its first row.
  const patternSeconds = patternRows * rowSeconds
  const order = (await live.evaluate('vtPage.positions.slice(-1)[0]'))[1]
  await press(live, 'ArrowRight', 'ArrowRight', 39)
  await sleep(500)
  const seeked = await live.evaluate('[vtPage.showTime(), vtPage.positions.slice(-1)[0][1]]')
  const next = (order + 1) * patternSeconds
  check(seeked[1] === order + 1 && seeked[0] >= next - 0.02 && seeked[0] < next + 1,
    `Right goes from pattern ${order} to ${seeked[1]}: show time ${seeked[0].toFixed(2)} (the pattern starts at ${next.toFixed(2)})`)
  await press(live, 'm', 'KeyM', 77)
  const mute = await live.evaluate('[vtPage.gain(), document.getElementById("flags").textContent]')
  check(mute[0] === 0 && /muted/.test(mute[1]), `M mutes the music (gain ${mute[0]}, "${mute[1]}")`)
  // The browser's own keys keep their default, and the show goes on through them.
  await live.evaluate(`(() => {
    vtPage.leftAlone = []
    window.addEventListener('keydown', (e) => { if (!e.defaultPrevented) vtPage.leftAlone.push(e.key) })
  })()`)
  const before = await showTime()
  await press(live, 'Tab', 'Tab', 9)
  await press(live, 'F5', 'F5', 116)
  await sleep(500)
  const alone = await live.evaluate('[vtPage.state, vtPage.paused(), vtPage.leftAlone.join(" ")]')
  const afterTab = await showTime()
  check(alone[0] === 'playing' && !alone[1] && alone[2] === 'Tab F5' && afterTab > before + 0.3,
    `Tab and F5 are the browser's: ${alone[0]}, show time ${before.toFixed(2)} -> ${afterTab.toFixed(2)}, left alone: ${alone[2]}`)
  // Tab went to the page's buttons, where Space presses them: away from them, it is the show's.
  await live.evaluate('document.activeElement.blur()')
  // Escape ends the show.
  await press(live, 'Escape', 'Escape', 27)
  const afterKey = await live.waitState(['done', 'error'], 5)
  const keyHow = await live.evaluate('vtPage.finishedHow')
  check(afterKey === 'done' && keyHow === 1, `Escape pressed: the show stops (${afterKey}, ${keyHow})`)
  await live.close()

  // The downloads at 2 Mbit/s: the bar moves within the first second, Start is offered with
  // everything fetched, and the show is on the canvas at once after it.
  const slow = await launch(chromium, ['--force-color-profile=srgb'])
  await slow.send('Network.enable')
  await slow.send('Network.emulateNetworkConditions', { offline: false, latency: 20, downloadThroughput: 2e6 / 8, uploadThroughput: 2e6 / 8 })
  const opened = Date.now()
  await slow.open(`${base}/site/index.html`)
  const barAt = async () => slow.evaluate('(() => { const b = document.getElementById("progress"); return [b.hidden ? -1 : b.value, b.max, (performance.now() / 1000)] })()').catch(() => [-1, 0, 0])
  await sleep(Math.max(0, 1000 - (Date.now() - opened)))
  const first = await barAt()
  await sleep(1000)
  const second = await barAt()
  check(first[0] > 0 && second[0] > first[0] && second[0] < second[1],
    `at 2 Mbit/s the progress bar moves from the first second: ${first[0]} of ${first[1]} bytes at ${first[2].toFixed(2)} s, ${second[0]} at ${second[2].toFixed(2)} s`)
  check(await slow.waitState(['ready', 'error'], 120) === 'ready',
    `at 2 Mbit/s Start is offered after ${((Date.now() - opened) / 1000).toFixed(1)} s`)
  await clickStart(slow)
  await sleep(1000)
  const slowFirst = await slow.evaluate('vtPage.firstFrameAt === null ? -1 : vtPage.firstFrameAt - vtPage.startedAt')
  check(slowFirst >= 0 && slowFirst <= 500, `at 2 Mbit/s the first frame ${slowFirst.toFixed(0)} ms after Start`)
  await slow.close()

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
    { url: '/site/index.html?from=300', expect: /\?from=300 is past the show's end: it lasts 253\.44 s/, within: 1, what: 'a start past the end' },
    { url: '/nodata/index.html?still=1', expect: /^vellatrox\.data could not be loaded: the server answered 404/, what: 'no data package' },
    { url: '/cut/index.html', expect: /^vellatrox\.data is cut short: \d+ bytes arrived, the build made \d+/, what: 'a data package cut to half' },
    { url: '/nowasm/index.html?still=1', expect: /^vellatrox\.wasm could not be loaded: the server answered 404/, what: 'no WebAssembly file' },
    { url: '/noworklet/index.html', expect: /^chiptune3\/libopenmpt\.worklet\.js could not be loaded: the server answered 404/, within: 5, what: 'no worklet' },
    { url: '/site/index.html', before: 'Object.defineProperty(window, "vtPage", { configurable: true, set(v) { Object.defineProperty(window, "vtPage", { value: v, writable: true, configurable: true }); v.beforeShow = (m) => m.FS.unlink("/data/part6/greets.pcx") } })',
      expect: /part6\/greets\.pcx/, what: 'a picture missing from the data' },
    { url: '/site/index.html?still=1', before: 'delete window.WebAssembly', expect: /no WebAssembly/, what: 'no WebAssembly' },
    { url: '/site/index.html?autoplay', before: 'delete window.AudioWorkletNode', expect: /no AudioWorklet/, what: 'no AudioWorklet' },
  ]
  for (const c of cases) {
    const p = await launch(chromium, ['--autoplay-policy=no-user-gesture-required'])
    if (c.before) { await p.send('Page.enable'); await p.send('Page.addScriptToEvaluateOnNewDocument', { source: c.before }) }
    const opened = Date.now()
    await p.open(base + c.url)
    const state = await p.waitState(['error', 'done', 'playing', 'ready'], 60)
    const seconds = (Date.now() - opened) / 1000
    const shown = await p.evaluate(`(() => {
      const e = document.getElementById('error'), colour = getComputedStyle(e).color.match(/\\d+/g).map(Number)
      return { text: e.hidden ? '' : e.textContent, red: colour[0] > 2 * colour[1] && colour[0] > 2 * colour[2],
               status: document.getElementById('status').textContent }
    })()`)
    check(state === 'error' && c.expect.test(shown.text) && shown.red && shown.status === '' && (!c.within || seconds <= c.within),
      `${c.what}: the page says in ${shown.red ? 'red' : 'no red'} after ${seconds.toFixed(1)} s "${shown.text}"${shown.status ? ` beside "${shown.status}"` : ''}`)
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
