CREATE TABLE [dbo].[COPTO] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TO001] [char](4) NOT NULL,
	[TO002] [char](11) NOT NULL,
	[TO005] [char](4) NULL,
	[TO006] [char](11) NULL,
	[TO017] [char](1) NULL DEFAULT ('N'),
	CONSTRAINT [PK_COPTO] PRIMARY KEY CLUSTERED ([TO001], [TO002]) ON [PRIMARY]
) ON [PRIMARY]
GO
