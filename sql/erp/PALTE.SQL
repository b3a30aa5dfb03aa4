CREATE TABLE [dbo].[PALTE] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TE001] [varchar](10) NOT NULL,
	[TE002] [char](8) NOT NULL,
	[TE003] [varchar](10) NOT NULL,
	[TE004] [nvarchar](72) NULL,
	[TE005] [nvarchar](72) NULL,
	[TE010] [char](1) NULL DEFAULT ('N'),
	[TE011] [char](8) NULL,
	[TE012] [varchar](10) NULL,
	[TE013] [char](1) NULL,
	CONSTRAINT [PK_PALTE] PRIMARY KEY CLUSTERED ([TE001], [TE002], [TE003]) ON [PRIMARY]
) ON [PRIMARY]
GO
