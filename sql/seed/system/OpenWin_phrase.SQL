/* 開窗: 片語 */
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('PHRASE','W01','W','片語','開窗:片語',
'SELECT PS002,PS001 FROM ##SYSPHRASE'+CHAR(13)+'/*WHERE*/ WHERE 1=1 ',
'',
'PS002,片語,60,字串'+CHAR(13)+'PS001,代號,10,字串',
'',
'PS002;片語;PS002;PS002'+CHAR(13)+'PS001;代號;PS001;PS001',
'PS002','PKG',1)
GO
