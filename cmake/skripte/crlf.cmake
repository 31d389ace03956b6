# A text file with Windows line ends: cmake -DEIN=x -DAUS=y -P crlf.cmake
file(READ "${EIN}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${AUS}" "${text}")
