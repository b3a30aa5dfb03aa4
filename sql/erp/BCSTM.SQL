CREATE TABLE [dbo].[BCSTM] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TM002] [char](4) NOT NULL,
	[TM003] [char](11) NOT NULL,
	[TM004] [char](8) NULL,
	[TM006] [char](4) NULL,
	[TM007] [char](11) NULL,
	[TM008] [varchar](40) NULL,
	[TM009] [numeric](20, 6) NULL,
	[TM010] [char](8) NULL,
	[TM011] [char](1) NULL DEFAULT ('N'),
	[TM012] [varchar](10) NULL,
	[TM013] [char](10) NULL,
	[TM017] [varchar](20) NULL,
	CONSTRAINT [PK_BCSTM] PRIMARY KEY CLUSTERED ([TM002], [TM003]) ON [PRIMARY]
) ON [PRIMARY]
GO
