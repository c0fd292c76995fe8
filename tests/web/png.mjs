// Reads an 8-bit RGB or RGBA, non-interlaced PNG (what the recorder writes) into RGBA bytes.
import { inflateSync } from 'node:zlib'

export function readPng(buffer) {
  if (buffer.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG file')
  let at = 8, width = 0, height = 0, channels = 0
  const idat = []
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at)
    const type = buffer.toString('latin1', at + 4, at + 8)
    const data = buffer.subarray(at + 8, at + 8 + length)
    if (type === 'IHDR') {
      width = data.readUInt32BE(0); height = data.readUInt32BE(4)
      const depth = data[8], colour = data[9], interlace = data[12]
      if (depth !== 8 || (colour !== 2 && colour !== 6) || interlace !== 0)
        throw new Error('only 8-bit RGB or RGBA non-interlaced PNGs are read')
      channels = colour === 2 ? 3 : 4
    } else if (type === 'IDAT') idat.push(data)
    else if (type === 'IEND') break
    at += 12 + length
  }
  const raw = inflateSync(Buffer.concat(idat))
  const stride = width * channels
  const out = new Uint8Array(width * height * 4)
  let prev = new Uint8Array(stride)
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)]
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1))
    const cur = new Uint8Array(stride)
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? cur[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0
      let p
      switch (filter) {
        case 0: p = 0; break
        case 1: p = a; break
        case 2: p = b; break
        case 3: p = (a + b) >> 1; break
        case 4: { const q = a + b - c, pa = Math.abs(q - a), pb = Math.abs(q - b), pc = Math.abs(q - c)
          p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c; break }
        default: throw new Error(`bad PNG filter ${filter}`)
      }
      cur[i] = (line[i] + p) & 0xff
    }
    for (let x = 0; x < width; ++x) {
      const o = (y * width + x) * 4
      out[o] = cur[x * channels]; out[o + 1] = cur[x * channels + 1]; out[o + 2] = cur[x * channels + 2]
      out[o + 3] = channels === 4 ? cur[x * channels + 3] : 255
    }
    prev = cur
  }
  return { width, height, rgba: out }
}

// How far two RGBA pictures of one size differ, colour channels only.
export function compare(a, b) {
  let max = 0, sum = 0, pixels = 0
  for (let i = 0; i < a.length; i += 4) {
    let differs = false
    for (let c = 0; c < 3; ++c) {
      const d = Math.abs(a[i + c] - b[i + c])
      if (d) differs = true
      if (d > max) max = d
      sum += d
    }
    if (differs) ++pixels
  }
  return { max, mean: sum / (a.length / 4 * 3), pixels }
}
