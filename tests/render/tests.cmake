# Renderer, sound output and art pipeline tests. They draw headless (EGL on Mesa), so they
# run on machines without a display.
if(TARGET salon_render)
  salon_test(render LIBS salon_render salon_audio)
  salon_test(render/threads LABELS threads LIBS salon_render salon_audio)
  set(RENDER_FIXTURE_ASSETS ${CMAKE_BINARY_DIR}/test_assets/render)
  # broken.svg does not render on purpose: the pipeline test checks it is left out.
  salon_art_pipeline(TARGET render_fixture_assets
    SVG_DIR ${CMAKE_CURRENT_SOURCE_DIR}/render/fixtures OUT_DIR ${RENDER_FIXTURE_ASSETS}
    SOUNDS_DIR ${CMAKE_CURRENT_SOURCE_DIR}/render/fixtures FOR_TESTS EXPECT_BROKEN broken)
  if(TARGET test_render)
    add_dependencies(test_render render_fixture_assets salon_pack)
    target_compile_definitions(test_render PRIVATE
      RENDER_FIXTURE_ASSETS="${RENDER_FIXTURE_ASSETS}" SALON_PACK="$<TARGET_FILE:salon_pack>")
  endif()
endif()
