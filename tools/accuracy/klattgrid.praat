# Synthesises the accuracy tool's KlattGrid set: one steady vowel for each row of the table
# (tab-separated, made by klattset.py), and a "room" copy where the row asks for one. Each row
# seeds the random numbers itself, so the sounds do not depend on how rows are shared out.
form KlattGrid set
  sentence tableFile
  integer firstRow 1
  integer lastRow 0
endform

table = Read Table from tab-separated file: tableFile$
rows = Get number of rows
if lastRow = 0 or lastRow > rows
  lastRow = rows
endif
for r from firstRow to lastRow
  random_initializeWithSeedUnsafelyButPredictably (object [table, r, "seed"])
  duration = object [table, r, "duration"]
  f0 = object [table, r, "f0"]
  kg = Create KlattGrid: "vowel", 0, duration, 7, 1, 1, 0, 0, 0, 0
  # Fade in and out over 30 ms, so that no click starts or ends the vowel.
  Add voicing amplitude point: 0, 0
  Add voicing amplitude point: 0.03, 90
  Add voicing amplitude point: duration - 0.03, 90
  Add voicing amplitude point: duration, 0
  if object [table, r, "vibrato"] > 0
    phase = randomUniform (0, 2 * pi)
    for i from 0 to round (duration / 0.005)
      t = i * 0.005
      Add pitch point: t, f0 * (1 + object [table, r, "vibrato"] * sin (2 * pi * 5.5 * t + phase))
    endfor
  else
    Add pitch point: 0, f0
  endif
  middle = duration / 2
  Add open phase point: middle, object [table, r, "open_phase"]
  Add power1 point: middle, object [table, r, "power1"]
  Add power2 point: middle, object [table, r, "power2"]
  Add spectral tilt point: middle, object [table, r, "tilt"]
  Add flutter point: middle, object [table, r, "flutter"]
  Add breathiness amplitude point: middle, object [table, r, "breathiness"]
  Add aspiration amplitude point: middle, object [table, r, "aspiration"]
  for k to 7
    Add oral formant frequency point: k, middle, object [table, r, "f" + string$ (k)]
    Add oral formant bandwidth point: k, middle, object [table, r, "b" + string$ (k)]
  endfor
  if object [table, r, "nasal"] > 0
    Add nasal formant frequency point: 1, middle, object [table, r, "fnp"]
    Add nasal formant bandwidth point: 1, middle, object [table, r, "bnp"]
    Add nasal antiformant frequency point: 1, middle, object [table, r, "fnz"]
    Add nasal antiformant bandwidth point: 1, middle, object [table, r, "bnz"]
  else
    # A KlattGrid made with a nasal pair has them at 0 Hz, which is no tract; a pole and a
    # zero at the same frequency cancel.
    Add nasal formant frequency point: 1, middle, 500
    Add nasal formant bandwidth point: 1, middle, 100
    Add nasal antiformant frequency point: 1, middle, 500
    Add nasal antiformant bandwidth point: 1, middle, 100
  endif
  sound = To Sound
  Scale peak: 0.9
  Save as WAV file: object$ [table, r, "path"]
  if object [table, r, "room"] > 0
    # A room: the direct sound plus an exponentially decaying diffuse tail (RT60 0.35 s, about
    # as strong as the direct sound), then pink noise 30 dB below the reverberant vowel.
    rate = Get sampling frequency
    ir = Create Sound from formula: "ir", 1, 0, 0.4, rate, "if col = 1 then 1 else if x < 0.002 then 0 else 0.03 * randomGauss (0, 1) * exp (-6.9 * x / 0.35) fi fi"
    selectObject: sound, ir
    wet = Convolve: "sum", "zero"
    room = Extract part: 0, duration, "rectangular", 1, "no"
    level = Get root-mean-square: 0.1, duration - 0.1
    noise = Create Sound from formula: "noise", 1, 0, duration, rate, "randomGauss (0, 1)"
    Filter (formula): "if x < 20 then 0 else self * sqrt (20 / x) fi"
    filtered = selected ("Sound")
    noiseLevel = Get root-mean-square: 0, 0
    Formula: "self * level / noiseLevel / 10 ^ (30 / 20)"
    selectObject: room
    Formula: "self + object [filtered, col]"
    Scale peak: 0.9
    Save as WAV file: object$ [table, r, "room_path"]
    removeObject: ir, wet, room, noise, filtered
  endif
  removeObject: kg, sound
endfor
removeObject: table
