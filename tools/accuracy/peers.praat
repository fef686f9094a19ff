# Formant readings of the peer tracker for the accuracy tool: for each sound listed in listFile$
# (one path a line), Burg formants at each of the ceilings and voicing from the pitch track,
# written to outFile$ as "# PATH", then "C CEILING" blocks of "time f1 f2 voiced" lines.
form Peer formants
  sentence listFile
  sentence outFile
  sentence ceilings 5000 5500 6000
endform

ceilingCount = 0
rest$ = ceilings$ + " "
while length (rest$) > 1
  space = index (rest$, " ")
  if space > 1
    ceilingCount += 1
    ceiling [ceilingCount] = number (left$ (rest$, space - 1))
  endif
  rest$ = right$ (rest$, length (rest$) - space)
endwhile

writeFile: outFile$, ""
list = Read Strings from raw text file: listFile$
n = Get number of strings
for i to n
  selectObject: list
  path$ = Get string: i
  if path$ <> ""
    sound = Read from file: path$
    pitch = To Pitch: 0, 75, 600
    out$ = "# " + path$ + newline$
    for c to ceilingCount
      selectObject: sound
      formant = To Formant (burg): 0.01, 5, ceiling [c], 0.025, 50
      frames = Get number of frames
      out$ = out$ + "C " + string$ (ceiling [c]) + newline$
      for f to frames
        selectObject: formant
        t = Get time from frame number: f
        f1 = Get value at time: 1, t, "hertz", "linear"
        f2 = Get value at time: 2, t, "hertz", "linear"
        selectObject: pitch
        p = Get value at time: t, "Hertz", "linear"
        out$ = out$ + fixed$ (t, 4) + " " + fixed$ (f1, 1) + " " + fixed$ (f2, 1) + " " + string$ (p <> undefined) + newline$
      endfor
      removeObject: formant
    endfor
    removeObject: sound, pitch
    appendFile: outFile$, out$
  endif
endfor
removeObject: list
