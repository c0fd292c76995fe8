// The show's page: fetches the WebAssembly program, its packaged data tree and the music
// player's worklet under one progress bar, decodes the tree's JPEG pictures for the program,
// prepares the show at its start time, and offers Start only then; from there it plays the
// module in an AudioWorklet (chiptune3) and puts every frame the program hands over on the
// canvas, scaled in whole device pixels (or smoothly, to fit).
//
//   (no parameters)  a start button; the show plays with its music
//   ?from=T          the show starts at show time T (seconds)
//   ?still=T         the frame at show time T on the stepped clock, without sound
//   ?bench           every frame of the show as fast as it renders; frame times in the log
//   ?autoplay        starts without the button where the browser allows sound without a click
//   ?fit / ?fit=0    scales smoothly to fit the window too / keeps whole pixels in full screen
//
// Keys while the show plays, as the native viewer's controls: Space pauses and resumes,
// Left / Right go a pattern back / on, Page Up / Page Down a part, F full screen, M mute,
// Escape ends the show. Every other key is the browser's.
import { ChiptuneJsPlayer } from './chiptune3/chiptune3.js'

const params = new URLSearchParams(location.search)
const $ = (id) => document.getElementById(id)
const canvas = $('screen')
const context2d = canvas.getContext('2d')
const stage = $('stage')

// The soundtrack's master gain in the native player (300 millibel), as a linear factor.
const kMusicGain = Math.pow(10, 300 / 2000)
// The page's margin around the canvas, in CSS pixels.
const kMargin = 8
const kWorklet = 'chiptune3/chiptune3.worklet.js'
const kOpenmpt = 'chiptune3/libopenmpt.worklet.js'

const mode = params.has('still') ? 'still' : params.has('bench') ? 'bench' : 'play'
const fitParam = params.get('fit')
const fitPreference = fitParam === null ? null : fitParam !== '0'

let audio = null      // the AudioContext
let player = null     // the chiptune3 player
let moduleBytes = null
let lead = null       // context time minus song time: when the song's samples are rendered
let startAt = 0
let playedAt = 0      // the context time of the last musicPlay
let image = null
let pictureTop = 0    // the first row of the picture inside the display's frame
let lastStatus = ''
let paused = false
let muted = false
const errorLines = [] // the program's error output, for a failure's message

function log(text) {
  const el = $('log')
  el.parentElement.hidden = false
  el.textContent += text + '\n'
  console.log(text)
}

function showError(message) {
  if (vtPage.state === 'error') return  // the first failure is the one to read
  const el = $('error')
  el.hidden = false
  el.textContent = message
  $('start').hidden = true
  $('status').textContent = ''
  $('progress').hidden = true
  vtPage.state = 'error'
  vtPage.error = message
  console.error(message)
}

function setFlags() {
  $('flags').textContent = [paused ? 'paused' : '', muted ? 'muted' : ''].filter(Boolean).join('  ')
}

// The calls the program makes (src/platform/web/PageBridge.cpp).
const vtPage = {
  state: 'loading',   // loading, working (a still or the benchmark), ready (waiting for
                      // Start), playing, done, error
  error: null,
  finishedHow: null,
  positions: [],      // [show time, order, row] of every live frame
  bench: [],          // the benchmark's lines
  audio: null,        // for tests: the AudioContext
  lastReport: null,   // for tests: the player's last [song seconds, context time it arrived]
  startedAt: null,    // for tests: performance.now() at Start, and at the first frame after it
  firstFrameAt: null,

  present(ptr, width, height) {
    if (!image || image.width !== width || image.height !== height) {
      image = context2d.createImageData(width, height)
      // The canvas holds the picture without the display's black bands.
      const picture = Math.min(height, Module._vt_picture_height() || height)
      pictureTop = (height - picture) >> 1
      canvas.width = width
      canvas.height = picture
      layout()
    }
    image.data.set(Module.HEAPU8.subarray(ptr, ptr + width * height * 4))
    context2d.putImageData(image, 0, -pictureTop, 0, pictureTop, width, canvas.height)
    if (vtPage.startedAt !== null && vtPage.firstFrameAt === null) vtPage.firstFrameAt = performance.now()
  },
  musicLoad(bytes) { moduleBytes = bytes },
  musicPlay(t) {
    lead = null
    startAt = t
    playedAt = audio.currentTime
    player.play(moduleBytes.buffer.slice(0))
    if (t > 0) player.setPos(t)
  },
  musicStop() { if (player) player.stop() },
  heardSeconds() {
    if (lead === null) return -1
    return heardContextTime() - lead
  },
  status(text) {
    lastStatus = text
    if (vtPage.state !== 'error') $('status').textContent = text
  },
  position(t, order, row) {
    if (vtPage.positions.length < 20000) vtPage.positions.push([t, order, row])
  },
  ready() {
    vtPage.state = 'ready'
    const b = $('start')
    b.hidden = false
    b.focus({ preventScroll: true })
    b.onclick = startShow
    // Where sound may start without a click, the context already runs.
    if (params.has('autoplay') && audio.state === 'running') startShow()
  },
  finished(how) {
    vtPage.finishedHow = how
    if (how === 2) {
      // The program's reports name the files at fault ("FILE: what is wrong").
      const reports = errorLines.filter((l) => l !== 'vellatrox: ' + lastStatus)
      showError([lastStatus, ...reports].filter(Boolean).join('\n'))
      return
    }
    vtPage.state = 'done'
    if (how === 0 || how === 1) {
      const b = $('start')
      b.textContent = '\u21BB Watch again'
      b.hidden = false
      b.focus({ preventScroll: true })
      b.onclick = () => location.reload()
    }
  },
  // For tests: the show time of the frame last drawn, the music's gain, whether it is paused.
  showTime() { return Module._vt_show_time() },
  gain() { return player ? player.gain.gain.value : null },
  paused() { return paused },
  // For tests: runs before the show is built, with the data tree in Module.FS.
  beforeShow: null,
}
window.vtPage = vtPage

// The context time whose sound is reaching the speakers now.
function heardContextTime() {
  const stamp = audio.getOutputTimestamp ? audio.getOutputTimestamp() : null
  if (stamp && stamp.contextTime > 0) return stamp.contextTime
  return Math.max(0, audio.currentTime - (audio.outputLatency || audio.baseLatency || 0))
}

// The canvas's size on screen, counted in device pixels: the largest whole multiple of the
// picture that fits (each picture pixel a square of device pixels, so every column is as wide
// as the next), or, to fit (the default in full screen, and where not even one device pixel a
// picture pixel fits), the largest smooth scale that fits the width or the height.
function layout() {
  const dpr = window.devicePixelRatio || 1
  const full = document.fullscreenElement === stage
  const w = canvas.width, h = canvas.height
  const roomW = full ? window.innerWidth : document.documentElement.clientWidth - 2 * kMargin
  const roomH = full ? window.innerHeight : window.innerHeight - $('controls').offsetHeight - 3 * kMargin
  const deviceW = Math.floor(roomW * dpr), deviceH = Math.floor(roomH * dpr)
  const whole = Math.floor(Math.min(deviceW / w, deviceH / h))
  const fit = (full ? fitPreference !== false : fitPreference === true) || whole < 1
  const scale = fit ? Math.max(Math.min(deviceW / w, deviceH / h), 1 / w) : whole
  const outW = fit ? Math.round(w * scale) : w * whole
  const outH = fit ? Math.round(h * scale) : h * whole
  canvas.style.width = outW / dpr + 'px'
  canvas.style.height = outH / dpr + 'px'
  canvas.classList.toggle('smooth', fit)
  // The controls line up under the canvas.
  $('controls').style.maxWidth = Math.max(outW / dpr, 360) + 'px'
  vtPage.scaling = fit ? 'fit' : whole
}
window.addEventListener('resize', layout)
document.addEventListener('fullscreenchange', layout)
matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`).addEventListener('change', layout)

function toggleFullscreen() {
  if (document.fullscreenElement) { document.exitFullscreen(); return }
  if (!stage.requestFullscreen) { showError('This browser cannot show the page full screen.'); return }
  stage.requestFullscreen().catch((e) => showError('Full screen was refused: ' + e.message))
}
$('fullscreen').onclick = (e) => {
  // A click with the mouse leaves no focus behind, so that Space goes on pausing the show.
  if (e.detail > 0) e.currentTarget.blur()
  toggleFullscreen()
}

window.addEventListener('error', (e) => showError(String(e.message || e)))
window.addEventListener('unhandledrejection', (e) => showError(String(e.reason && e.reason.message || e.reason)))

function togglePause() {
  paused = !paused
  Module._vt_set_paused(paused ? 1 : 0)
  if (paused) audio.suspend(); else audio.resume()
  setFlags()
}

function toggleMute() {
  muted = !muted
  player.setVol(muted ? 0 : kMusicGain)
  setFlags()
}

const keyActions = {
  ' ': togglePause,
  ArrowLeft: () => Module._vt_seek_pattern(-1),
  ArrowRight: () => Module._vt_seek_pattern(1),
  PageUp: () => Module._vt_seek_part(-1),
  PageDown: () => Module._vt_seek_part(1),
  Escape: () => {
    if (paused) togglePause()
    Module._vt_stop()
  },
  f: toggleFullscreen,
  m: toggleMute,
}
// Held down, only the seeks repeat.
const repeating = new Set(['ArrowLeft', 'ArrowRight', 'PageUp', 'PageDown'])

document.addEventListener('keydown', (e) => {
  if (e.ctrlKey || e.altKey || e.metaKey) return
  const key = e.key.length === 1 ? e.key.toLowerCase() : e.key
  const action = keyActions[key]
  if (!action) return
  // Space on a focused button presses the button.
  if (key === ' ' && e.target instanceof HTMLButtonElement) return
  if (key !== 'f' && vtPage.state !== 'playing') return
  e.preventDefault()
  if (e.repeat && !repeating.has(key)) return
  action()
})

// One JPEG file of the data tree as the browser decodes it: width, height and RGBA bytes.
async function decodeJpeg(path) {
  const blob = new Blob([Module.FS.readFile(path)], { type: 'image/jpeg' })
  const bitmap = await createImageBitmap(blob, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' })
  const c = new OffscreenCanvas(bitmap.width, bitmap.height)
  const g = c.getContext('2d')
  g.drawImage(bitmap, 0, 0)
  const picture = { width: bitmap.width, height: bitmap.height, rgba: g.getImageData(0, 0, bitmap.width, bitmap.height).data }
  bitmap.close()
  return picture
}

function jpegFiles() {
  const names = []
  const walk = (dir) => {
    for (const entry of Module.FS.readdir(dir)) {
      if (entry === '.' || entry === '..') continue
      const path = dir + '/' + entry
      if (Module.FS.isDir(Module.FS.stat(path).mode)) walk(path)
      else if (/\.jpg$/i.test(entry)) names.push(path)
    }
  }
  walk('/data')
  return names
}

// Every JPEG of the data tree, decoded by the browser and handed to the program by file name.
async function decodePictures() {
  const names = jpegFiles()
  for (const path of names) {
    const name = path.slice('/data/'.length)
    try {
      const { width, height, rgba } = await decodeJpeg(path)
      const ptr = Module._malloc(rgba.length)
      Module.HEAPU8.set(rgba, ptr)
      Module.ccall('vt_add_picture', null, ['string', 'number', 'number', 'number'], [name, width, height, ptr])
      Module._free(ptr)
    } catch (e) {
      log(`${name}: the browser could not decode the picture (${e.message || e})`)
      Module.ccall('vt_add_picture', null, ['string', 'number', 'number', 'number'], [name, 0, 0, 0])
    }
  }
  return names.length
}

// For tests: the data tree's JPEG files, and one of them as the browser decodes it (base64).
vtPage.jpegFiles = () => jpegFiles()
vtPage.decodeJpeg = async (path) => {
  const { width, height, rgba } = await decodeJpeg(path)
  let s = ''
  for (let i = 0; i < rgba.length; i += 0x8000) s += String.fromCharCode.apply(null, rgba.subarray(i, i + 0x8000))
  return { width, height, base64: btoa(s) }
}

class LoadFailure extends Error {}

// A file the page fetches, whole: its bytes as the build made them (their number is in
// build.json), counted into the progress bar as they arrive.
async function fetchFile(name, expected, progress) {
  let response
  try {
    response = await fetch(name)
  } catch (e) {
    throw new LoadFailure(`${name} could not be fetched: the server did not answer (${e.message}).`)
  }
  if (!response.ok)
    throw new LoadFailure(`${name} could not be loaded: the server answered ${response.status} ${response.statusText}.`)
  const chunks = []
  let got = 0
  const reader = response.body.getReader()
  for (;;) {
    let part
    try {
      part = await reader.read()
    } catch (e) {
      throw new LoadFailure(`${name} stopped arriving after ${got} bytes (${e.message}).`)
    }
    if (part.done) break
    chunks.push(part.value)
    got += part.value.length
    progress(part.value.length)
  }
  if (got !== expected)
    throw new LoadFailure(`${name} is ${got < expected ? 'cut short' : 'longer than it was built'}: ` +
      `${got} bytes arrived, the build made ${expected}. Copy the page whole, or build it again with make web.`)
  const bytes = new Uint8Array(got)
  let at = 0
  for (const c of chunks) { bytes.set(c, at); at += c.length }
  return bytes
}

// Every file of names, fetched side by side under the one progress bar.
async function fetchAll(names, sizes) {
  const bar = $('progress')
  const total = names.reduce((n, name) => n + sizes[name], 0)
  let loaded = 0
  bar.max = total
  bar.value = 0
  bar.hidden = false
  const mb = (n) => (n / 1e6).toFixed(1)
  const progress = (n) => {
    loaded += n
    bar.value = loaded
    vtPage.loaded = loaded
    vtPage.status(`loading: ${mb(loaded)} of ${mb(total)} MB`)
  }
  vtPage.status(`loading: 0.0 of ${mb(total)} MB`)
  const bytes = await Promise.all(names.map((name) => {
    if (!(name in sizes)) throw new LoadFailure(`build.json lists no ${name}: build the page again with make web.`)
    return fetchFile(name, sizes[name], progress)
  }))
  bar.hidden = true
  return Object.fromEntries(names.map((name, i) => [name, bytes[i]]))
}

const blobUrl = (bytes) => URL.createObjectURL(new Blob([bytes], { type: 'text/javascript' }))

// The music player, its worklet started from the bytes already fetched: the player's own
// module asks for its worklet by URL, and is given the fetched one.
async function setUpMusic(files) {
  if (!window.AudioContext || !window.AudioWorkletNode)
    throw new LoadFailure('This browser has no AudioWorklet, which the music needs (the page must come from https or 127.0.0.1).')
  audio = new AudioContext({ latencyHint: 'interactive' })
  vtPage.audio = audio
  const openmpt = blobUrl(files[kOpenmpt])
  const source = new TextDecoder().decode(files[kWorklet])
  const wired = source.replace(/(['"])\.\/libopenmpt\.worklet\.js\1/, JSON.stringify(openmpt))
  if (wired === source) throw new LoadFailure(`${kWorklet} does not load ./libopenmpt.worklet.js: not the player this page was built with.`)
  const worklet = audio.audioWorklet
  const added = new Promise((resolve, reject) => {
    worklet.addModule = () => {
      const loading = AudioWorklet.prototype.addModule.call(worklet, blobUrl(wired))
      loading.then(resolve, reject)
      return loading
    }
  })
  player = new ChiptuneJsPlayer({ context: audio, repeatCount: 0, stereoSeparation: 100, interpolationFilter: 0 })
  const initialized = new Promise((resolve) => player.onInitialized(resolve))
  player.gain.connect(audio.destination)
  player.setVol(kMusicGain)
  try {
    await added
  } catch (e) {
    throw new LoadFailure(`The music player's worklet (${kWorklet} with ${kOpenmpt}) could not be started: ${e.message || e}.`)
  }
  await initialized
  player.onProgress((d) => {
    // Reports from before the start position took effect are not the song being started,
    // nor are those of a song started earlier that arrive after a seek back.
    if (d.pos < startAt - 0.05 || d.pos > startAt + (audio.currentTime - playedAt) + 1) return
    // A report reaches the page some time after its block was rendered, never before: the
    // smallest lead seen is the truest. A lead that grows by a tenth of a second means the
    // song fell behind (the audio thread stalled), and is taken as it is.
    const l = audio.currentTime - d.pos
    vtPage.lastReport = [d.pos, audio.currentTime]
    if (lead === null || l < lead || l - lead > 0.1) lead = l
    Module._vt_music_progress(d.pos, d.order, d.row, audio.sampleRate)
  })
  player.onError((e) => showError('The music player failed: ' + (e && e.type)))
}

function startShow() {
  if (vtPage.state !== 'ready') return
  $('start').hidden = true
  vtPage.startedAt = performance.now()
  vtPage.state = 'playing'
  audio.resume()
  Module._vt_go()
}

// A time parameter in seconds, within the show.
function seconds(name, showEnd) {
  const text = params.get(name)
  if (text === null) return null
  const v = Number(text)
  if (text.trim() === '' || !Number.isFinite(v) || v < 0) throw new LoadFailure(`?${name}= wants seconds from 0, got "${text}".`)
  if (v >= showEnd) throw new LoadFailure(`?${name}=${text} is past the show's end: it lasts ${showEnd} s.`)
  return v
}

async function ready(from, still) {
  try {
    const count = await decodePictures()
    log(`${count} JPEG pictures decoded by the browser`)
  } catch (e) {
    showError('Decoding the pictures failed: ' + (e.message || e))
    return
  }
  if (vtPage.beforeShow) vtPage.beforeShow(Module)
  if (mode === 'still') { vtPage.state = 'working'; Module._vt_still(still); return }
  if (mode === 'bench') { vtPage.state = 'working'; Module._vt_bench(); return }
  Module._vt_play(from)
}

async function load() {
  if (typeof WebAssembly !== 'object' || !WebAssembly.validate)
    throw new LoadFailure('This browser has no WebAssembly: the show cannot run here.')
  let build
  try {
    const response = await fetch('build.json', { cache: 'no-cache' })
    if (!response.ok) throw new Error(`the server answered ${response.status} ${response.statusText}`)
    build = await response.json()
  } catch (e) {
    throw new LoadFailure(`build.json could not be loaded (${e.message}): build the page with make web.`)
  }
  const from = seconds('from', build.showEnd) || 0
  const still = seconds('still', build.showEnd)
  const names = ['vellatrox.js', 'vellatrox.wasm', 'vellatrox.data']
  if (mode === 'play') names.push(kWorklet, kOpenmpt)
  const files = await fetchAll(names, build.files)
  if (mode === 'play') await setUpMusic(files)
  vtPage.status('preparing the show')
  window.Module = {
    wasmBinary: files['vellatrox.wasm'],
    // The data package as fetched; its length has been checked against the build's.
    getPreloadedPackage: () => files['vellatrox.data'].buffer,
    print: (text) => {
      if (text.startsWith('bench ')) vtPage.bench.push(text)
      log(text)
    },
    printErr: (text) => {
      errorLines.push(text)
      log(text)
    },
    setStatus: () => {},
    onRuntimeInitialized: () => { ready(from, still) },
    onAbort: (what) => showError('The program stopped: ' + what),
  }
  const script = document.createElement('script')
  script.src = blobUrl(files['vellatrox.js'])
  script.onerror = () => showError('vellatrox.js could not be started.')
  document.body.appendChild(script)
}

layout()
load().catch((e) => showError(e instanceof LoadFailure ? e.message : 'The page could not load the show: ' + (e.message || e)))
