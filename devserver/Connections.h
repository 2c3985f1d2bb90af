#pragma once
// The socket of a request's connection, found by its ports (the HTTP library does not hand it out).

// Shuts the connection of a server port and a client port down: SHUT_RD ends it once the answer
// in hand has been written, SHUT_RDWR at once.
void shutConnection(int serverPort, int clientPort, int how);
