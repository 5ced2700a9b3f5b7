# End-to-end tests: the built launcher driven from outside its process, as a
# user would, through the desktop's accessibility interface and the X
# server, with the stand-in game program in a temporary game folder. Each
# script runs in a D-Bus session of its own; DISPLAY must be set (a
# 1920 x 1080 screen). They read the screen, so they take the screen in turn.
set(MORVANE_E2E_DIR ${CMAKE_CURRENT_LIST_DIR})
set(MORVANE_E2E_PROGRAMS --launcher $<TARGET_FILE:launcher> --standin $<TARGET_FILE:morvane_standin>)

foreach(name launch arguments close)
    add_test(NAME launcher.e2e.${name}
             COMMAND /usr/bin/python3 ${MORVANE_E2E_DIR}/test_${name}.py ${MORVANE_E2E_PROGRAMS})
endforeach()

# A game program that cannot run: the report a user sees, with its picture.
add_test(NAME launcher.e2e.failed_start
         COMMAND /usr/bin/python3 ${MORVANE_E2E_DIR}/test_failed_start.py ${MORVANE_E2E_PROGRAMS}
                 --out ${CMAKE_CURRENT_BINARY_DIR}/screenshots)

# Pictures of the pages "FPS", "Server" and "Client", for a person to look at.
add_test(NAME launcher.e2e.screenshots
         COMMAND /usr/bin/python3 ${MORVANE_E2E_DIR}/screenshots.py ${MORVANE_E2E_PROGRAMS}
                 --out ${CMAKE_CURRENT_BINARY_DIR}/screenshots)

set_tests_properties(launcher.e2e.launch launcher.e2e.arguments launcher.e2e.close
                     launcher.e2e.failed_start launcher.e2e.screenshots
                     PROPERTIES TIMEOUT 300 RESOURCE_LOCK virtual_screen)
