/* 開窗: 總公司統一編號、分支機構統一編號 (配號檔) */
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('TAXWE','W01','W','總公司統一編號','開窗:總公司配號的總公司統一編號',
'SELECT DISTINCT WE001 FROM TAXWE'+CHAR(13)+'/*WHERE*/ WHERE WE001<>'''' ',
'',
'WE001,總公司統一編號,10,字串',
'',
'WE001;總公司統一編號;WE001;WE001',
'WE001','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('TAXWE','W02','W','分支機構統一編號','開窗:分支機構配號的分支機構統一編號',
'SELECT DISTINCT WF002,WF001 FROM TAXWF'+CHAR(13)+'/*WHERE*/ WHERE WF002<>'''' ',
'',
'WF002,分支機構統一編號,10,字串'+CHAR(13)+'WF001,總公司統一編號,10,字串',
'',
'WF002;分支機構統一編號;WF002;WF002'+CHAR(13)+'WF001;總公司統一編號;WF001;WF001',
'WF002','PKG',1)
GO
