# What `cmake --install` lays out and CPack puts into the .deb. Everything
# is found relative to bin/, so the prefix can move after installation.
include(GNUInstallDirs)

set(terrabo_share ${CMAKE_INSTALL_DATADIR}/terrabo)

if(TARGET terrabo-server)
  install(TARGETS terrabo-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${TERRABO_GAZETTEER_INDEX} DESTINATION ${terrabo_share} OPTIONAL)
  # The web map's library, tiles and glyphs (absent when its tools were missing).
  if(TERRABO_MAP_DIR)
    install(DIRECTORY ${TERRABO_MAP_DIR}/ DESTINATION ${terrabo_share}/map)
  endif()

  # The user units: the socket's port is known now, the program's path only
  # once the prefix is.
  set(units ${CMAKE_BINARY_DIR}/systemd-user)
  configure_file(${CMAKE_SOURCE_DIR}/deploy/systemd-user/terrabo-server.socket.in
                 ${units}/terrabo-server.socket @ONLY)
  install(CODE "
    set(TERRABO_SERVER_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/terrabo-server\")
    configure_file(\"${CMAKE_SOURCE_DIR}/deploy/systemd-user/terrabo-server.service.in\"
                   \"${units}/terrabo-server.service\" @ONLY)")
  install(FILES ${units}/terrabo-server.socket ${units}/terrabo-server.service
          DESTINATION lib/systemd/user)
endif()

if(TARGET terrabo)
  install(TARGETS terrabo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The web engine module, loaded when the first web panel opens, from
  # ../lib/terrabo beside bin/.
  install(TARGETS terrabo_webengine LIBRARY DESTINATION lib/terrabo)
  # The model, images and interface file, exactly as the build wrote them.
  install(DIRECTORY ${TERRABO_RESOURCE_DIR}/ DESTINATION ${terrabo_share})

  configure_file(${CMAKE_SOURCE_DIR}/packaging/terrabo.desktop.in
                 ${CMAKE_BINARY_DIR}/packaging/${TERRABO_APP_ID}.desktop @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/terrabo.metainfo.xml.in
                 ${CMAKE_BINARY_DIR}/packaging/${TERRABO_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/${TERRABO_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/${TERRABO_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(DIRECTORY ${TERRABO_ICON_THEME_DIR} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
  install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
