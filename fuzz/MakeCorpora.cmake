# cmake -DART=DIR -DSEEDS=DIR -DAUTOPLAY=FILE -DOUT=DIR -P MakeCorpora.cmake
# One folder of starting inputs per fuzz target, from the placeholder art.
foreach(name skeleton particles picture user_defaults script)
  file(REMOVE_RECURSE ${OUT}/${name})
  file(MAKE_DIRECTORY ${OUT}/${name})
endforeach()
if(NOT IS_DIRECTORY "${ART}")
  message(FATAL_ERROR "no placeholder art in '${ART}': build the 'assets' target first")
endif()

# Skeletons: each atlas, a NUL byte, then the skeleton file of the same name.
file(GLOB skeletons ${ART}/*.json)
foreach(json ${skeletons})
  get_filename_component(stem ${json} NAME_WE)
  if(EXISTS ${ART}/${stem}.atlas)
    # CMake strings cannot hold a NUL byte: the shell joins the two files.
    execute_process(COMMAND sh -c "cat \"$1\"; printf '\\000'; cat \"$2\"" sh ${ART}/${stem}.atlas ${json}
                    OUTPUT_FILE ${OUT}/skeleton/${stem} RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "could not join ${stem}.atlas and ${stem}.json")
    endif()
  endif()
endforeach()

file(GLOB plists ${ART}/*.plist)
file(COPY ${plists} DESTINATION ${OUT}/particles)

# Pictures: the smallest thirty (libFuzzer works best on small inputs).
file(GLOB pngs ${ART}/*.png)
set(sized "")
foreach(png ${pngs})
  file(SIZE ${png} bytes)
  math(EXPR padded "100000000 + ${bytes}")
  list(APPEND sized "${padded}|${png}")
endforeach()
list(SORT sized)
list(LENGTH sized count)
if(count GREATER 30)
  list(SUBLIST sized 0 30 sized)
endif()
foreach(entry ${sized})
  string(REGEX REPLACE "^[0-9]+\\|" "" png "${entry}")
  file(COPY ${png} DESTINATION ${OUT}/picture)
endforeach()

file(GLOB defaults ${SEEDS}/*.xml)
file(COPY ${defaults} DESTINATION ${OUT}/user_defaults)
file(GLOB scripts ${SEEDS}/*.txt)
file(COPY ${scripts} ${AUTOPLAY} DESTINATION ${OUT}/script)
