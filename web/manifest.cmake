# Writes SITE/build.json: the byte size of every file the page fetches, so that it can show one
# progress bar for them all and tell a file cut short from a whole one, and the show's length
# from the time script (the end of its last part), so that a start time past it is refused
# before anything is fetched.
#   cmake -DSITE=dir -DTIME_SCRIPT=gurka.tsc -P manifest.cmake
file(STRINGS ${TIME_SCRIPT} lines)
list(LENGTH lines count)
set(show_end 0)
# Line 0 is the magic, line 1 the count of parts; then a start and an end line per part.
set(i 3)
while(i LESS count)
  list(GET lines ${i} end)
  string(STRIP "${end}" end)
  if(end GREATER show_end)
    set(show_end ${end})
  endif()
  math(EXPR i "${i} + 2")
endwhile()
set(json "{\n  \"showEnd\": ${show_end},\n  \"files\": {")
set(sep "")
foreach(f vellatrox.js vellatrox.wasm vellatrox.data chiptune3/chiptune3.worklet.js chiptune3/libopenmpt.worklet.js)
  file(SIZE ${SITE}/${f} size)
  string(APPEND json "${sep}\n    \"${f}\": ${size}")
  set(sep ",")
endforeach()
string(APPEND json "\n  }\n}\n")
file(WRITE ${SITE}/build.json.next "${json}")
configure_file(${SITE}/build.json.next ${SITE}/build.json COPYONLY)
file(REMOVE ${SITE}/build.json.next)
