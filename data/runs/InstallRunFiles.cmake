# Creates the run folders in the program folder and copies into them the fixed
# files that no program writes. A file already there (whatever the case of its
# name) is kept: the user may have changed it.
#   cmake -DSRC=<data/runs> -DDEST=<program folder> -P InstallRunFiles.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT SRC OR NOT DEST)
  message(FATAL_ERROR "InstallRunFiles.cmake needs SRC and DEST")
endif()

foreach(folder FENMAR Quorvant Contour)
  file(MAKE_DIRECTORY "${DEST}/${folder}")
  file(GLOB present RELATIVE "${DEST}/${folder}" "${DEST}/${folder}/*")
  set(present_upper "")
  foreach(name IN LISTS present)
    string(TOUPPER "${name}" name)
    list(APPEND present_upper "${name}")
  endforeach()
  file(GLOB fixed RELATIVE "${SRC}/${folder}" "${SRC}/${folder}/*")
  foreach(name IN LISTS fixed)
    string(TOUPPER "${name}" upper)
    if(NOT upper IN_LIST present_upper)
      file(COPY_FILE "${SRC}/${folder}/${name}" "${DEST}/${folder}/${name}")
    endif()
  endforeach()
endforeach()
