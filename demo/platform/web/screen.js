// The screen of the page: 320 x 200 palette indices seen through a DAC of 6-bit components,
// drawn on a canvas at 4:3 (each pixel 1.2 times as tall as wide).
//
// Sharp scaling: the picture is enlarged by whole numbers with hard pixel edges into the
// canvas's own pixels, to at least the size on screen, and the browser brings the canvas down to
// that size smoothly. Every source pixel then covers the same area, and only its edges are
// softened, by less than one screen pixel.

const kWidth = 320;
const kHeight = 200;

// A 6-bit component widened to 8 bits, so that 63 becomes 255 and 0 stays 0.
const widen = (v) => (v << 2) | (v >> 4);

export function createScreen(canvas) {
  const source = document.createElement('canvas');
  source.width = kWidth;
  source.height = kHeight;
  const sourceContext = source.getContext('2d');
  const image = sourceContext.createImageData(kWidth, kHeight);
  const pixels = new Uint32Array(image.data.buffer);
  const colours = new Uint32Array(256);
  const context = canvas.getContext('2d');
  let framesDrawn = 0;

  // The canvas takes the largest 4:3 box that fits its parent, in screen pixels; its own pixels
  // are that box rounded up to whole multiples of the picture.
  function fit() {
    const box = canvas.parentElement.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    let width = Math.floor(box.width * ratio);
    let height = Math.floor((width * 3) / 4);
    if (height > Math.floor(box.height * ratio)) {
      height = Math.floor(box.height * ratio);
      width = Math.floor((height * 4) / 3);
    }
    width = Math.max(width, 4);
    height = Math.max(height, 3);
    canvas.style.width = `${width / ratio}px`;
    canvas.style.height = `${height / ratio}px`;
    const ownWidth = kWidth * Math.ceil(width / kWidth);
    const ownHeight = kHeight * Math.ceil(height / kHeight);
    if (canvas.width === ownWidth && canvas.height === ownHeight) return false;
    canvas.width = ownWidth;
    canvas.height = ownHeight;
    return true;
  }

  function paint() {
    context.imageSmoothingEnabled = false;
    context.drawImage(source, 0, 0, canvas.width, canvas.height);
  }

  return {
    fit() {
      if (fit()) paint();
    },
    // memory: 64000 palette indices; dac: 768 components of 6 bits.
    draw(memory, dac) {
      for (let i = 0; i < 256; ++i) {
        const r = widen(dac[i * 3]);
        const g = widen(dac[i * 3 + 1]);
        const b = widen(dac[i * 3 + 2]);
        colours[i] = 0xff000000 | (b << 16) | (g << 8) | r;  // RGBA bytes, little-endian
      }
      for (let i = 0; i < kWidth * kHeight; ++i) pixels[i] = colours[memory[i]];
      sourceContext.putImageData(image, 0, 0);
      fit();
      paint();
      ++framesDrawn;
    },
    // What the screen shows now, as 320 x 200 RGBA bytes.
    picture() {
      return sourceContext.getImageData(0, 0, kWidth, kHeight).data;
    },
    framesDrawn() {
      return framesDrawn;
    },
  };
}
