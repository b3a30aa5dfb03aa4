CREATE TABLE [dbo].[PALTO] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TO001] [varchar](10) NOT NULL,
	[TO002] [char](8) NOT NULL,
	[TO003] [char](1) NOT NULL,
	[TO004] [numeric](20, 6) NULL,
	[TO006] [char](1) NULL DEFAULT ('N'),
	CONSTRAINT [PK_PALTO] PRIMARY KEY CLUSTERED ([TO001], [TO002], [TO003]) ON [PRIMARY]
) ON [PRIMARY]
GO
