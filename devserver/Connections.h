#pragma once
// The socket of a request's connection, found by its ports (the HTTP library does not hand it out).

// Shuts the connection of a server port and a client port down: SHUT_RD ends it once the answer
// in hand has been written, SHUT_RDWR at once.
void shutConnection(int serverPort, int clientPort, int how);

// Ends a connection whose answer has been written while the client may still be sending a body:
// the sending side is shut after the answer, what still arrives is read and dropped for a bounded
// time and amount, then both sides are shut. Shut at once with unread bytes, the connection would
// be reset, and a reset can lose the answer before the client has read it.
void endAfterAnswer(int serverPort, int clientPort);
