<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="ground" tilewidth="100" tileheight="100" tilecount="8" columns="4">
 <image source="../images/tiles.png" width="400" height="200"/>
 <tile id="0">
  <objectgroup draworder="index">
   <object id="1" x="0" y="0" width="100" height="40"/>
  </objectgroup>
 </tile>
 <tile id="1">
  <objectgroup draworder="index">
   <object id="1" x="10" y="10" width="30" height="80"/>
   <object id="9" x="0" y="0">
    <polygon points="0,0 100,0 0,100"/>
   </object>
  </objectgroup>
 </tile>
 <tile id="2">
  <objectgroup draworder="index">
   <object id="1" x="0" y="50" width="100" height="50"/>
  </objectgroup>
 </tile>
</tileset>
