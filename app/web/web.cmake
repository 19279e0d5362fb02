# The browser build: the same engine, platform, game and driver sources as natively, with the
# canvas context (engine/render/web) in place of SDL2 and EGL, fetch in place of curl, and
# Emscripten's OpenAL. Included from the top CMakeLists.txt when the toolchain is Emscripten.
#
# Output: build/web/site/ — the page, salon.js + salon.wasm, two packs made with Emscripten's
# file packager, game.data (the content and the art pipeline's manifest, from the native
# build's build/assets) and fixtures.data (the browser tests' scenes, fetched only by a page
# opened with ?content=fixtures), and assets/: every atlas page and sound under a hashed name.

set(SALON_SITE_DIR ${CMAKE_BINARY_DIR}/site)
set(SALON_NATIVE_ASSETS ${SALON_ROOT}/build/assets CACHE PATH
  "The art pipeline's output (built natively: cmake --build build --target salon_assets)")
# Where the packs put things in the page's file system.
set(SALON_WEB_ROOT /salon)

# Header-only libraries from Debian, reached without putting /usr/include on the path (its C
# library headers would shadow Emscripten's).
set(SALON_WEB_INCLUDE ${CMAKE_BINARY_DIR}/include)
file(MAKE_DIRECTORY ${SALON_WEB_INCLUDE})
foreach(lib nlohmann stb)
  if(NOT EXISTS ${SALON_WEB_INCLUDE}/${lib})
    file(CREATE_LINK /usr/include/${lib} ${SALON_WEB_INCLUDE}/${lib} SYMBOLIC)
  endif()
endforeach()

add_compile_definitions(SALON_SOURCE_DIR="${SALON_WEB_ROOT}")
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine
  -include ${SALON_ROOT}/app/web/compat/charconv_float.h)
add_link_options(-fexceptions)
include_directories(SYSTEM ${SALON_WEB_INCLUDE})

file(GLOB_RECURSE ENGINE_SRC CONFIGURE_DEPENDS ${SALON_ROOT}/engine/*.cpp)
list(FILTER ENGINE_SRC EXCLUDE REGEX ".*/engine/(render|audio/openal)/.*")
add_library(salon_engine STATIC ${ENGINE_SRC})
target_include_directories(salon_engine PUBLIC ${SALON_ROOT})
target_compile_definitions(salon_engine PRIVATE SALON_ASSETS_DIR="${SALON_WEB_ROOT}/assets")
target_link_libraries(salon_engine PRIVATE salon_warnings)

file(GLOB RENDER_SRC CONFIGURE_DEPENDS ${SALON_ROOT}/engine/render/*.cpp
  ${SALON_ROOT}/engine/render/web/*.cpp ${SALON_ROOT}/engine/audio/openal/*.cpp)
list(FILTER RENDER_SRC EXCLUDE REGEX ".*/(context_(sdl|egl)|png_libpng|sdl_(pointer|library)|openal_library)\.cpp$")
add_library(salon_render STATIC ${RENDER_SRC})
target_link_libraries(salon_render PUBLIC salon_engine PRIVATE salon_warnings)

file(GLOB_RECURSE PLATFORM_SRC CONFIGURE_DEPENDS ${SALON_ROOT}/platform/*.cpp)
add_library(salon_platform STATIC ${PLATFORM_SRC})
target_link_libraries(salon_platform PUBLIC salon_engine PRIVATE salon_warnings)

file(GLOB_RECURSE GAME_SRC CONFIGURE_DEPENDS ${SALON_ROOT}/game/*.cpp)
add_library(salon_game STATIC ${GAME_SRC})
target_link_libraries(salon_game PUBLIC salon_engine salon_platform PRIVATE salon_warnings)

file(GLOB DRIVER_SRC CONFIGURE_DEPENDS ${SALON_ROOT}/app/driver/*.cpp)
# The browser tests drive the fixture components in the one web build.
list(APPEND DRIVER_SRC ${SALON_ROOT}/tests/e2e/driver_fixtures.cpp)
add_library(salon_driver STATIC ${DRIVER_SRC})
target_link_libraries(salon_driver PUBLIC salon_platform salon_engine PRIVATE salon_warnings)

# Component types register themselves from static initialisers: keep every object file.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE
  "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
file(GLOB WEB_SRC CONFIGURE_DEPENDS ${SALON_ROOT}/app/web/*.cpp)
add_executable(salon ${WEB_SRC})
target_link_libraries(salon PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,salon_game>"
  "$<LINK_LIBRARY:WHOLE_ARCHIVE,salon_driver>" salon_render salon_platform salon_engine
  salon_warnings)
target_link_options(salon PRIVATE
  -lopenal -sFETCH=1 -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1
  -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sEXIT_RUNTIME=0 -sEXPORTED_FUNCTIONS=_main,_salon_drive,_salon_page_hidden,_salon_last_frame_ms
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,FS
  "$<$<CONFIG:Release>:-O3>")
set_target_properties(salon PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SALON_SITE_DIR} SUFFIX ".js")

# ---- the page and the asset packs -------------------------------------------------------

set(PACKAGER ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py)
if(NOT EXISTS ${PACKAGER})
  set(PACKAGER /usr/share/emscripten/tools/file_packager.py)
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# salon_web_pack(NAME name OUTPUT_DIR dir FILES src@dest ... DEPENDS files ...)
function(salon_web_pack)
  cmake_parse_arguments(P "" "NAME" "FILES;DEPENDS" ${ARGN})
  set(out ${SALON_SITE_DIR}/${P_NAME}.data)
  # Run in the site folder so the loader names the pack by its file name only.
  add_custom_command(OUTPUT ${out} ${out}.js
    COMMAND ${Python3_EXECUTABLE} ${PACKAGER} ${P_NAME}.data --preload ${P_FILES}
      --js-output=${P_NAME}.data.js --no-node
    WORKING_DIRECTORY ${SALON_SITE_DIR}
    DEPENDS ${P_DEPENDS} ${PACKAGER}
    COMMENT "Packing ${P_NAME}.data" VERBATIM)
  add_custom_target(salon_pack_${P_NAME} ALL DEPENDS ${out} ${out}.js)
endfunction()

# The game: its content without the art sources, and the art pipeline's manifest. Every atlas
# page and sound is served on its own under a content-hashed name (tools/web/plan_assets.py):
# the page fetches the starting scene's files beside the pack and the others while the game
# runs.
file(GLOB_RECURSE GAME_CONTENT CONFIGURE_DEPENDS ${SALON_ROOT}/content/*)
list(FILTER GAME_CONTENT EXCLUDE REGEX ".*/content/art/.*")
file(GLOB NATIVE_ASSETS CONFIGURE_DEPENDS ${SALON_NATIVE_ASSETS}/*.png
  ${SALON_NATIVE_ASSETS}/manifest.json ${SALON_NATIVE_ASSETS}/sounds/*)
set(PACK_STAGE ${CMAKE_BINARY_DIR}/pack_assets)
add_custom_command(OUTPUT ${PACK_STAGE}/web_assets.json ${SALON_SITE_DIR}/assets.json
  COMMAND ${Python3_EXECUTABLE} ${SALON_ROOT}/tools/web/plan_assets.py
    --assets ${SALON_NATIVE_ASSETS} --content ${SALON_ROOT}/content --site ${SALON_SITE_DIR}
    --stage ${PACK_STAGE}
  DEPENDS ${SALON_ROOT}/tools/web/plan_assets.py ${GAME_CONTENT} ${NATIVE_ASSETS}
  COMMENT "Planning the downloads: the game pack and the hashed pages and sounds" VERBATIM)
set(game_files)
foreach(f ${GAME_CONTENT})
  file(RELATIVE_PATH rel ${SALON_ROOT} ${f})
  list(APPEND game_files "${f}@${SALON_WEB_ROOT}/${rel}")
endforeach()
list(APPEND game_files "${PACK_STAGE}@${SALON_WEB_ROOT}/assets")
if(NOT EXISTS ${SALON_NATIVE_ASSETS}/manifest.json)
  message(WARNING "${SALON_NATIVE_ASSETS}/manifest.json is missing: build the native assets "
    "first (tools/web/build.sh does); the page would draw placeholders")
endif()
salon_web_pack(NAME game FILES ${game_files}
  DEPENDS ${GAME_CONTENT} ${PACK_STAGE}/web_assets.json)

# The browser tests' fixture scenes.
set(FIXTURES ${SALON_ROOT}/tests/web/fixtures/content)
file(GLOB_RECURSE FIXTURE_FILES CONFIGURE_DEPENDS ${FIXTURES}/*)
salon_web_pack(NAME fixtures FILES "${FIXTURES}@${SALON_WEB_ROOT}/fixtures"
  DEPENDS ${FIXTURE_FILES})

file(GLOB PAGE_FILES CONFIGURE_DEPENDS ${SALON_ROOT}/app/web/page/*)
set(page_outputs)
foreach(f ${PAGE_FILES})
  get_filename_component(name ${f} NAME)
  add_custom_command(OUTPUT ${SALON_SITE_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${f} ${SALON_SITE_DIR}/${name}
    DEPENDS ${f} VERBATIM)
  list(APPEND page_outputs ${SALON_SITE_DIR}/${name})
endforeach()
add_custom_target(salon_page ALL DEPENDS ${page_outputs})

# files.json: the downloads' sizes, for the page's loading bar (the server may compress them).
# salon.wasm comes with salon.js (the link writes both).
set(packs ${SALON_SITE_DIR}/game.data ${SALON_SITE_DIR}/fixtures.data)
add_custom_command(OUTPUT ${SALON_SITE_DIR}/files.json
  COMMAND ${Python3_EXECUTABLE} -c
    "import json,os,sys;json.dump({os.path.basename(f):os.path.getsize(f) for f in sys.argv[2:]},open(sys.argv[1],'w'))"
    ${SALON_SITE_DIR}/files.json ${SALON_SITE_DIR}/salon.wasm ${packs}
  DEPENDS salon ${packs} VERBATIM)
add_custom_target(salon_files ALL DEPENDS ${SALON_SITE_DIR}/files.json)

# Brotli copies of what compresses (tools/web/precompress.mjs), for browsers that accept it:
# the program is a third smaller than gzipped. Redone only for files that changed.
find_program(SALON_NODE NAMES node nodejs REQUIRED)
set(precompressed ${SALON_SITE_DIR}/salon.wasm ${SALON_SITE_DIR}/salon.js ${packs}
  ${SALON_SITE_DIR}/game.data.js ${SALON_SITE_DIR}/fixtures.data.js ${SALON_SITE_DIR}/assets.json
  ${page_outputs})
add_custom_target(salon_precompressed ALL
  COMMAND ${SALON_NODE} ${SALON_ROOT}/tools/web/precompress.mjs ${precompressed}
  DEPENDS salon salon_files salon_page salon_pack_game salon_pack_fixtures
    ${SALON_SITE_DIR}/assets.json
  COMMENT "Brotli copies of the site's files" VERBATIM)
