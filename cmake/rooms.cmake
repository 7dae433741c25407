# The rooms of src/, from the ground up. Each room is a library of its own and may use (include
# and link) only the rooms its list names, all of them below it. cmake/check_layers.cmake holds
# every include of src/ to these lists at every build; a folder of src/ missing here fails it.
set(TAMRIK_ROOMS core artwork win32 settings ports watch flash ui app)
set(TAMRIK_ROOM_USES_core "")
set(TAMRIK_ROOM_USES_artwork core)
set(TAMRIK_ROOM_USES_win32 core)
set(TAMRIK_ROOM_USES_settings core win32)
set(TAMRIK_ROOM_USES_ports core win32 settings)
set(TAMRIK_ROOM_USES_watch core win32)
set(TAMRIK_ROOM_USES_flash core win32 settings)
set(TAMRIK_ROOM_USES_ui core artwork win32 settings ports watch flash)
set(TAMRIK_ROOM_USES_app core artwork win32 settings ports watch flash ui)
