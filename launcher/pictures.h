// The launcher's pictures: the image formats it reads and the two pictures
// built into it (KVEL::GetBitmapResource, KVEL::GetIconResource).
#ifndef PICTURES_H
#define PICTURES_H

// Registers the XPM, PNG, JPEG and GIF image handlers, as the application
// does first thing at start-up.
void AddStartupImageHandlers();

#endif
