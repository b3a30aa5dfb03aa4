/* 開窗: 進銷項憑證 */
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('TAXMC','W81','W','銷項格式代號','開窗:銷項憑證的格式代號',
'SELECT DISTINCT MC004 FROM TAXMC'+CHAR(13)+'/*WHERE*/ WHERE MC004 LIKE ''3%'' ',
'',
'MC004,格式代號,10,字串',
'MC004;格式代號;MC004;MC004',
'',
'MC004','PKG',1)
GO
